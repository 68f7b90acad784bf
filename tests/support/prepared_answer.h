#pragma once

#include "vws/http_transport.h"

#include <QByteArray>

#include <utility>

// A transport that hands over the answer it was given, as a transport hands over what it
// received: the web client's own DoRequest loads it, with no service and no network. The body
// is handed over once (a big one is not kept twice); set `body` again for the next exchange.
class PreparedAnswer : public HttpTransport {
public:
    explicit PreparedAnswer(QByteArray answer = QByteArray()) : body(std::move(answer)) {}

    HttpAnswer post(const HttpPost&, WaitSignal&) override
    {
        HttpAnswer a;
        a.status = 200;
        a.statusLine = "HTTP/1.1 200 OK";
        a.contentType = "application/xml; charset=utf-8";
        a.body = std::exchange(body, QByteArray());
        return a;
    }

    QByteArray body;
};
