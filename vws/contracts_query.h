#pragma once

class GridModel;
class TDataModule1;
struct MainControls;

// The stored procedure of the service that returns the contract document of a year and INN.
inline constexpr const char* kContractsProcedure = "PR_VWS_CNTR4ZORV";

// The refresh button's click on the contracts tab: disables the refresh and transfer buttons,
// empties the contracts grid, then asks the service for the contracts of the year chosen in
// the year list and the customer INN (TDataModule1::CreateContractsRequest, DoRequest,
// ProcessContractsResponse). Errors are thrown for the general error box; the buttons then
// stay disabled and the grid keeps the rows appended so far.
void ContractsUpdateBtnClick(TDataModule1& dm, GridModel& contractsGrid, MainControls& controls);
