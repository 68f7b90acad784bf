#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>

class QThread;

namespace tcpproxy {

class ProxyWorker;

// A TCP proxy on loopback for tests and benchmarks: every connection made to port() is carried
// to 127.0.0.1:<upstream port>. Each chunk waits half the round-trip delay in each direction
// (order kept), as over a slow link; the proxy counts turns (a client chunk after an answer, or
// the first one of a connection: one round trip each) and can cut every connection it carries,
// as a broken network would. It runs its own thread, so the caller may block on the connection.
class TcpProxy {
public:
    // Listens on a free loopback port at once; throws std::runtime_error when it cannot.
    explicit TcpProxy(quint16 upstreamPort, std::chrono::milliseconds roundTripDelay = {});
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    quint16 port() const { return port_; }

    // Applies to chunks that arrive from now on.
    void setRoundTripDelay(std::chrono::milliseconds delay);
    // Turns over all connections since the start or the last reset.
    qint64 turns() const { return turns_.load(); }
    void resetTurns() { turns_.store(0); }

    // Closes every connection both ways at once (chunks still waiting are dropped); the proxy
    // goes on accepting new ones. Returns when they are closed.
    void cutConnections();

private:
    friend class ProxyWorker;

    std::unique_ptr<QThread> thread_;
    ProxyWorker* worker_ = nullptr;  // lives in thread_
    quint16 port_ = 0;
    std::atomic<qint64> turns_{0};
    std::atomic<qint64> halfDelayMs_{0};
};

}  // namespace tcpproxy
