#pragma once

#include <QString>

#include <pugixml.hpp>

// The stored procedure of the service that returns the contract document of a year and INN.
inline constexpr const char* kContractsProcedure = "PR_VWS_CNTR4ZORV";

// What the answer to the contracts query says (VwsClient::ProcessContractsResponse), for the
// layer that shows it: the window's error box, buttons and contracts grid.
struct ContractsOutcome {
    enum class Kind {
        NoAnswer,   // the answer was empty: DoRequest has reported it, nothing else changes
        Refused,    // the service or its contract document refused: `refusal` for the error box
        Contracts,  // `contractList`, one child per contract
    };
    Kind kind = Kind::NoAnswer;

    QString refusal;
    // The refresh and transfer buttons' states a refusal leaves: a refusal inside the contract
    // document came from a service that works, so another refresh may succeed.
    bool updateEnabled = false;
    bool importEnabled = false;

    // In the client's XMLDocumentVWS; valid until its next exchange.
    pugi::xml_node contractList;
};
