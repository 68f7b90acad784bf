#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

// A port on 127.0.0.1 that listens and never answers: the system completes the TCP handshake,
// and then nothing ever comes back, as from a host whose server hangs. (Where an event loop
// runs, Qt takes the connection into its queue of pending ones; it stays just as silent.)
class SilentListener {
public:
    SilentListener() { server_.listen(QHostAddress::LocalHost, 0); }
    int port() const { return server_.serverPort(); }
    bool listening() const { return server_.isListening(); }

private:
    QTcpServer server_;
};

// A port on 127.0.0.1 that drops connection attempts, as a firewall or a powered-off host
// behind a router does: it listens but never accepts, and its queue is filled at once, so the
// system ignores every further attempt and the client retries on its own for minutes.
class DroppingListener {
public:
    explicit DroppingListener(quint16 port = 0)
    {
        server_.setListenBacklogSize(0);
        server_.setMaxPendingConnections(0);  // Qt never takes a connection off the queue
        if (!server_.listen(QHostAddress::LocalHost, port))
            return;
        // Each attempt that completes takes a place in the queue; the first one that does not
        // shows it full.
        for (int i = 0; i < 8; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, server_.serverPort());
            if (!socket->waitForConnected(300)) {
                full_ = true;
                return;
            }
            fillers_.push_back(std::move(socket));
        }
    }
    int port() const { return server_.serverPort(); }
    // Listening, and attempts are dropped.
    bool dropping() const { return server_.isListening() && full_; }

private:
    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> fillers_;
    bool full_ = false;
};
