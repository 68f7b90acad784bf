#pragma once

#include "vws/contracts_query.h"

#include <pugixml.hpp>

class GridModel;
class ModalBoxes;
class VwsClient;
struct MainControls;

// The refresh of the contracts tab (the window's ContractsUpdateBtnClick): disables the refresh
// and transfer buttons, empties the contracts grid, then asks the service for the contracts of
// the year chosen in the year list and the customer INN (CreateContractsRequest, DoRequest,
// ProcessContractsResponse) and applies the outcome. Errors are thrown for the general error
// box; the buttons then stay disabled and the grid keeps the rows appended so far.
void refreshContracts(VwsClient& client, ModalBoxes& boxes, GridModel& contractsGrid, MainControls& controls);

// What the contracts query's answer said, on the window: a refusal's box, then the buttons it
// leaves; or the contracts' rows, a repaint, then both buttons enabled. An empty answer changes
// nothing.
void applyContractsOutcome(const ContractsOutcome& outcome, ModalBoxes& boxes, GridModel& contractsGrid,
                           MainControls& controls);

// Appends one untagged row per child of the contract list, in document order: column 5 gets
// the attribute ID, columns 0 to 4 DOC_NUMBER, DOC_DATE, DOC_SUMM, SUPP_CODE and DOC_SUBJ (the
// last one of each; an absent one leaves its cell empty). A missing ID, or one of those five
// present but empty, throws AppError; the rows appended so far stay.
void appendContractRows(GridModel& grid, pugi::xml_node contractList);
