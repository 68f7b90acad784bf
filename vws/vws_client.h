#pragma once

#include "common/busy_wait.h"
#include "common/modal_boxes.h"
#include "vws/contracts_query.h"
#include "vws/http_transport.h"

#include <QString>

#include <memory>
#include <pugixml.hpp>

// Status of the last exchange that got an answer (the answer itself is in XMLDocumentVWS).
struct TRESTResponseVWS {
    int StatusCode = 0;
    QString StatusLine;
};

// The web-service client of the program's non-visual module (TDataModule1, in app/):
// the one XML document through which every request is built and into which every answer is
// loaded. It knows nothing of the database or the grids: what an answer means for the window
// it hands up (ProcessContractsResponse's outcome).
//
// Every exchange is three calls in a row: a builder (CreateLoginRequest, ...) puts the request
// into XMLDocumentVWS, DoRequest posts it and replaces it with the answer, and the caller then
// runs that request's processor (ProcessLogonResponse, ...). Errors are thrown (AppError) for
// the general error box; the session's refusals are shown through the ModalBoxes given.
//
// The service's address and trusted CA are read from the settings at every exchange
// (ServiceConfig::fromSettings), so a change takes effect without a restart.
class VwsClient {
public:
    explicit VwsClient(ModalBoxes& boxes);
    VwsClient(ModalBoxes& boxes, std::unique_ptr<HttpTransport> transport);
    ~VwsClient();
    VwsClient(const VwsClient&) = delete;
    VwsClient& operator=(const VwsClient&) = delete;

    pugi::xml_document XMLDocumentVWS;
    QString SESSION_ID;

    TRESTResponseVWS RESTResponseVWS;

    // Discards the module document and builds the request envelope with the action code
    // ("LOG_IN", "LOG_OUT", "EXEC_STORED"); returns XPAYLOAD for the request's own elements.
    pugi::xml_node CreateRequestEnvelope(const char* actionCode);

    // Posts the module document and loads the answer into it. Throws "REST request failed: ..."
    // without an answer, the status line from status 500 up, and the parser's error for an
    // answer that is not XML. An empty answer is reported with "Ответ от Велмар не содержит
    // данных" and leaves the document without any node.
    void DoRequest();

    // The readable part of a server error: for a text holding "ORA-", what follows its first
    // colon and the blank after it.
    static QString OraMessage(const QString& mess);

    void CreateLoginRequest(const QString& user, const QString& pass);
    void CreateLogoutRequest();

    // Sets SESSION_ID from an accepted logon, or shows the refusal; SESSION_ID is not empty
    // afterwards exactly when the service accepted the logon and sent a token.
    void ProcessLogonResponse();
    // Shows a refusal, then empties SESSION_ID whatever the service answered.
    void ProcessLogoutResponse();

    // EXEC_STORED of the contracts procedure for a year and a customer INN (contracts_query.cpp).
    void CreateContractsRequest(const QString& year, const QString& inn);
    // Reads the contracts query's answer: a refusal, or the contract list of the contract
    // document, which takes the answer's place in XMLDocumentVWS. Shows nothing and sets no
    // button: the caller applies the outcome. A malformed answer or document is thrown.
    ContractsOutcome ProcessContractsResponse();

    // For the main window's closing: sends LOG_OUT when a session is open and examines no
    // answer (SESSION_ID is kept). Transport failures are thrown like DoRequest's.
    void SendLogoutOnClose();

    // What shows while an exchange waits for its answer and lets the user give it up; without
    // one, exchanges simply block.
    void setBusyWait(BusyWait& wait) { wait_ = &wait; }

private:
    void loadAnswer(const QByteArray& utf8);

    ModalBoxes& boxes_;
    BusyWait* wait_ = &DirectWait::instance();
    QString waitText_;
    std::unique_ptr<HttpTransport> transport_;
};
