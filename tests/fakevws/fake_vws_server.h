#pragma once

#include "vws_protocol.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class SSLServer;
}

// One request as the fake service received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // path and query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;  // byte for byte

    // The value of the first header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// An answer a test puts in front of the service's own protocol.
struct ScriptedAnswer {
    int status = 200;
    QByteArray contentType = "application/xml";  // empty: no Content-Type header
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // extra headers (Set-Cookie, Location, ...)
    bool hang = false;  // accept the request and never answer (until the server stops)
    int trickleMs = 0;  // > 0: the body goes out in 4 pieces, this long apart (chunked)

    static ScriptedAnswer xml(const QByteArray& body, int status = 200)
    {
        ScriptedAnswer a;
        a.status = status;
        a.body = body;
        return a;
    }
    static ScriptedAnswer raw(int status, const QByteArray& contentType, const QByteArray& body)
    {
        ScriptedAnswer a;
        a.status = status;
        a.contentType = contentType;
        a.body = body;
        return a;
    }
    static ScriptedAnswer never()
    {
        ScriptedAnswer a;
        a.hang = true;
        return a;
    }
};

// The fake VWS web service: HTTPS on 127.0.0.1, every POST (any path) recorded and answered
// either by the next scripted answer or by VwsProtocol. Runs its listener on threads of its
// own, so a test drives the client synchronously on its own thread.
class FakeVwsServer {
public:
    FakeVwsServer(const QString& certFile, const QString& keyFile);
    ~FakeVwsServer();
    FakeVwsServer(const FakeVwsServer&) = delete;
    FakeVwsServer& operator=(const FakeVwsServer&) = delete;

    // Binds 127.0.0.1 (port 0: any free port) and starts serving; returns the port.
    // Throws std::runtime_error when the certificate cannot be loaded or the port bound.
    int start(int port = 0);
    void stop();
    void wait();  // until stop() from another thread (the standalone executable)

    int port() const { return port_; }
    QString hostAndPort() const;  // "127.0.0.1:port", the client's ServiceHost

    // Scripting and inspection; safe to call while serving.
    void addAccount(const QString& user, const QString& password);
    void setContractPath(const QString& path);
    void setContractInn(const QString& inn);  // serve the files for this INN only
    void putContractDocument(const QString& year, const QString& inn, const QByteArray& document);
    void enqueue(const ScriptedAnswer& answer);
    QList<RecordedRequest> requests() const;
    QSet<QString> openSessions() const;
    // Forgets scripted answers, recorded requests, sessions and documents put from code, and
    // lets go of requests held by ScriptedAnswer::never().
    void reset();

private:
#ifdef ZV_FAKE_VWS_REMOTE
    // A service of the native fake_vws behind its control channel (fake_vws_control.h): the
    // Windows suites under Wine drive it through ZV_FAKE_VWS_CONTROL=host:port.
    QString certFile_, keyFile_;
    int id_ = 0;
    int port_ = 0;
#else
    ScriptedAnswer handle(const RecordedRequest& request);

    std::unique_ptr<httplib::SSLServer> server_;
    std::thread listener_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    int generation_ = 0;
    VwsProtocol protocol_;
    std::deque<ScriptedAnswer> script_;
    QList<RecordedRequest> requests_;
#endif
};
