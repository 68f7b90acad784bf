#pragma once

#include "vws/vws_client.h"
#include "zorvdb/zorv_session.h"

// The program's non-visual module as the windows know it: the web client (XMLDocumentVWS,
// SESSION_ID, DoRequest, Create…Request, Process…Response) and the ZORV session (ZORVDatabase,
// ZORVTransaction, IBQuery_*) side by side. Neither half knows the other: the window's logic
// hands the transfer the session and the contract document the client holds.
class TDataModule1 : public ZorvSession, public VwsClient {
public:
    using VwsClient::VwsClient;
};
