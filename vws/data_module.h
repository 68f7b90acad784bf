#pragma once

#include "common/busy_wait.h"
#include "common/modal_boxes.h"
#include "vws/http_transport.h"
#include "zorvdb/zorv_session.h"

#include <QString>

#include <memory>
#include <pugixml.hpp>

class GridModel;
struct MainControls;

// Status of the last exchange that got an answer. Content is a text for
// VWSRequestPostAfterExecute to load; DoRequest loads its answer straight from the bytes received
// and leaves Content empty.
struct TRESTResponseVWS {
    int StatusCode = 0;
    QString StatusLine;
    QString Content;
};

// The program's non-visual module: the web-service client and the one XML document through
// which every request is built and into which every answer is loaded.
//
// Every exchange is three calls in a row: a builder (CreateLoginRequest, ...) puts the request
// into XMLDocumentVWS, DoRequest posts it and replaces it with the answer, and the caller then
// runs that request's processor (ProcessLogonResponse, ...). Errors are thrown (AppError) for
// the general error box; recognised refusals are shown through the ModalBoxes given.
//
// The service's address and trusted CA are read from the settings at every exchange
// (ServiceConfig::fromSettings), so a change takes effect without a restart.
class TDataModule1 : public ZorvSession {
public:
    explicit TDataModule1(ModalBoxes& boxes);
    TDataModule1(ModalBoxes& boxes, std::unique_ptr<HttpTransport> transport);
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    pugi::xml_document XMLDocumentVWS;
    QString SESSION_ID;

    TRESTResponseVWS RESTResponseVWS;

    // Discards the module document and builds the request envelope with the action code
    // ("LOG_IN", "LOG_OUT", "EXEC_STORED"); returns XPAYLOAD for the request's own elements.
    pugi::xml_node CreateRequestEnvelope(const char* actionCode);

    // Posts the module document and loads the answer into it as VWSRequestPostAfterExecute
    // would load it as text. Throws "REST request failed: ..." without an answer, the
    // status line from status 500 up, and the parser's error for an answer that is not XML.
    void DoRequest();

    // Loads RESTResponseVWS.Content into the module document; an empty answer is reported with
    // "Ответ от Велмар не содержит данных" and leaves the document without any node.
    void VWSRequestPostAfterExecute();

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
    // Reads the contracts query's answer: shows a refusal, or puts the contract document into
    // XMLDocumentVWS and appends one row per contract to the grid; sets the refresh and
    // transfer buttons' states for the outcome.
    void ProcessContractsResponse(GridModel& contractsGrid, MainControls& controls);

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
