#pragma once

#include <QtGlobal>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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

    // Breaks one connection at a chosen request, to show what a client does when the network
    // fails at that very moment: the next chunk from a client that `matches` closes its
    // connection both ways, either before it is passed on (the request never arrives) or once
    // the server has answered it (the request is carried out; the answer is lost). With
    // ClientSideOnly the request is passed on and only the client's side is closed at once, as
    // a NAT or VPN that forgets the link: the server, never told, carries the request out at its
    // own pace and its answers are swallowed until cutConnections(). After that the proxy
    // carries everything again, new connections included.
    enum class Break { BeforeForwarding, AfterAnswer, ClientSideOnly };
    using Matcher = std::function<bool(const QByteArray& fromClient)>;
    void breakOnce(Matcher matches, Break when);
    bool broke() const { return broke_.load(); }

    // While stalled, nothing is passed on either way, as over a link that stopped carrying data
    // (connections are still accepted); what arrived meanwhile goes on once it is resumed.
    void setStalled(bool stalled);
    bool stalled() const { return stalled_.load(); }

private:
    friend class ProxyWorker;
    struct Armed {
        Matcher matches;
        Break when;
    };
    std::optional<Armed> takeIfMatches(const QByteArray& chunk);

    std::unique_ptr<QThread> thread_;
    ProxyWorker* worker_ = nullptr;  // lives in thread_
    quint16 port_ = 0;
    std::atomic<qint64> turns_{0};
    std::atomic<qint64> halfDelayMs_{0};
    std::mutex armedMutex_;
    std::optional<Armed> armed_;
    std::atomic<bool> broke_{false};
    std::atomic<bool> stalled_{false};
};

}  // namespace tcpproxy
