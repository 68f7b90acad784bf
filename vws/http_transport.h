#pragma once

#include "common/busy_wait.h"

#include <QByteArray>
#include <QString>

// One HTTP POST and what came back. The transport only carries bytes; what a status or a
// body means is the caller's business.
struct HttpPost {
    QByteArray url;
    QByteArray body;
    QByteArray contentType;  // sent as Content-Type
    QByteArray accept;       // sent as Accept
    QString caFile;          // PEM bundle to trust instead of the system store; empty: system store
    bool asGet = false;      // sent as GET without a body (how a 303 "See Other" is followed)
};

struct HttpAnswer {
    int status = 0;
    QByteArray statusLine;   // "HTTP/1.1 503 Service Unavailable", without CR LF
    QByteArray contentType;  // the answer's Content-Type, empty when none
    QByteArray body;
    QByteArray location;     // where a redirect points, resolved against the request's URL; empty when none
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Sends the request and waits for the answer. Every status is an answer; a redirect is not
    // followed here (see vws/redirects.h), only its target reported in `location`. Throws
    // AppError "REST request failed: " + reason when no answer arrives (name resolution,
    // connection, certificate, time-out), OperationCancelled soon after the wait's cancel. The
    // amount received so far goes to the wait's detail.
    virtual HttpAnswer post(const HttpPost& request, WaitSignal& wait) = 0;
};
