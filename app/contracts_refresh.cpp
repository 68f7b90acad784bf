/*
 * Fills the contracts grid from the service's answer. refreshContracts disables both buttons and
 * clears the grid, then sends the request for the chosen year and customer INN. It hands the
 * parsed outcome to applyContractsOutcome, which either shows a refusal or appends rows and
 * enables the buttons. Each row is built by matching the contract's child element names against a
 * fixed table of shown columns.
 */
#include "app/contracts_refresh.h"

#include "common/main_controls.h"
#include "common/modal_boxes.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "vws/doc_reader.h"
#include "vws/vws_client.h"

#include <array>
#include <cstring>

namespace {

struct ShownElement {
    const char* name;
    int column;
};

// Element names paired with their grid columns; a child whose name is not here is ignored, and a
// repeated name overwrites the earlier cell.
constexpr std::array<ShownElement, 5> kShownElements{{
    {"DOC_NUMBER", ContractsColumn::Number},
    {"DOC_DATE", ContractsColumn::Date},
    {"DOC_SUMM", ContractsColumn::Sum},
    {"SUPP_CODE", ContractsColumn::Supplier},
    {"DOC_SUBJ", ContractsColumn::Subject},
}};

void setButtons(MainControls& controls, bool updateEnabled, bool importEnabled)
{
    controls.contractsUpdateBtnEnabled = updateEnabled;
    controls.contractImportEnabled = importEnabled;
}

}  // namespace

void refreshContracts(VwsClient& client, ModalBoxes& boxes, GridModel& contractsGrid, MainControls& controls)
{
    setButtons(controls, false, false);
    DeleteAllRows(contractsGrid);
    // The year read from the list is saved in controls before the request is built from it.
    controls.contractsYear = controls.contractYearText();
    client.CreateContractsRequest(controls.contractsYear, controls.customerInn);
    client.DoRequest();
    applyContractsOutcome(client.ProcessContractsResponse(), boxes, contractsGrid, controls);
}

void applyContractsOutcome(const ContractsOutcome& outcome, ModalBoxes& boxes, GridModel& contractsGrid,
                           MainControls& controls)
{
    switch (outcome.kind) {
    // Changes neither the buttons nor the grid.
    case ContractsOutcome::Kind::NoAnswer:
        return;
    case ContractsOutcome::Kind::Refused:
        boxes.error(outcome.refusal);
        setButtons(controls, outcome.updateEnabled, outcome.importEnabled);
        return;
    case ContractsOutcome::Kind::Contracts:
        appendContractRows(contractsGrid, outcome.contractList);
        emit contractsGrid.repaintRequested();
        setButtons(controls, true, true);
        return;
    }
}

void appendContractRows(GridModel& grid, pugi::xml_node contractList)
{
    for (pugi::xml_node contract : contractList.children()) {
        const int row = grid.appendRow();
        grid.setCell(ContractsColumn::ContractId, row, asText(attrValue(contract, "ID"), "ID"));
        for (pugi::xml_node field : contract.children()) {
            const char* name = field.name();
            // The first matching name writes its cell and ends the scan for this child.
            for (const ShownElement& shown : kShownElements) {
                if (std::strcmp(name, shown.name) == 0) {
                    grid.setCell(shown.column, row, asText(valueOf(field), shown.name));
                    break;
                }
            }
        }
    }
}
