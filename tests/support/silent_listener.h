#pragma once

#include <QHostAddress>
#include <QTcpServer>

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
