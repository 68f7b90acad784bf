#include "tcp_proxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tcpproxy {

namespace {

// One direction of a connection: chunks read from `from`, written to `to` once due.
struct Lane {
    QTcpSocket* from = nullptr;
    QTcpSocket* to = nullptr;
    struct Chunk {
        qint64 due;  // ms on the worker's clock
        QByteArray bytes;
    };
    std::deque<Chunk> waiting;
    QTimer timer;
    bool fromClosed = false;
};

}  // namespace

// Owns the listening socket and every connection; all of it lives in the proxy's thread.
class ProxyWorker : public QObject {
public:
    explicit ProxyWorker(TcpProxy& proxy, quint16 upstreamPort)
        : proxy_(proxy), upstreamPort_(upstreamPort), server_(this)  // a child moves with the worker
    {
        clock_.start();
    }

    quint16 listen()
    {
        if (!server_.listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
        return server_.serverPort();
    }

    void cutAll()
    {
        links_.clear();  // closing happens in the destructors
    }

    void resume()
    {
        for (const auto& l : links_) {
            flush(*l, l->toUpstream);
            flush(*l, l->toClient);
        }
    }

private:
    struct Link {
        std::unique_ptr<QTcpSocket> client, upstream;
        Lane toUpstream, toClient;
        bool clientSpokeLast = false;
        bool dropAtAnswer = false;  // the next answer is swallowed and the link cut
        bool clientGone = false;    // only the client's side was closed: answers are swallowed

        ~Link()
        {
            // Timers first: nothing may fire into a half-destroyed link.
            toUpstream.timer.stop();
            toClient.timer.stop();
            for (auto* s : {client.get(), upstream.get()})
                if (s) {
                    s->disconnect();
                    s->abort();
                }
        }
    };

    void accept()
    {
        while (QTcpSocket* incoming = server_.nextPendingConnection()) {
            auto link = std::make_unique<Link>();
            link->client.reset(incoming);
            incoming->setParent(nullptr);
            link->upstream = std::make_unique<QTcpSocket>();
            Link* l = link.get();
            wire(*l, l->toUpstream, l->client.get(), l->upstream.get(), true);
            wire(*l, l->toClient, l->upstream.get(), l->client.get(), false);
            connect(l->upstream.get(), &QTcpSocket::connected, this, [this, l] { flush(*l, l->toUpstream); });
            l->client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            l->upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            l->upstream->connectToHost(QHostAddress::LocalHost, upstreamPort_);
            links_.push_back(std::move(link));
            read(*l, l->toUpstream, true);  // bytes that came with the connection
        }
    }

    void wire(Link& l, Lane& lane, QTcpSocket* from, QTcpSocket* to, bool fromClient)
    {
        lane.from = from;
        lane.to = to;
        lane.timer.setSingleShot(true);
        lane.timer.setTimerType(Qt::PreciseTimer);
        connect(&lane.timer, &QTimer::timeout, this, [this, &l, &lane] { flush(l, lane); });
        connect(from, &QTcpSocket::readyRead, this, [this, &l, &lane, fromClient] { read(l, lane, fromClient); });
        connect(from, &QTcpSocket::disconnected, this, [this, &l, &lane] {
            lane.fromClosed = true;
            flush(l, lane);
        });
        connect(from, &QTcpSocket::errorOccurred, this, [this, &l, &lane](QAbstractSocket::SocketError) {
            if (lane.from->state() != QAbstractSocket::ConnectedState) {
                lane.fromClosed = true;
                flush(l, lane);
            }
        });
    }

    void read(Link& l, Lane& lane, bool fromClient)
    {
        QByteArray bytes = lane.from->readAll();
        if (bytes.isEmpty())
            return;
        if (fromClient) {
            if (const auto armed = proxy_.takeIfMatches(bytes)) {
                if (armed->when == TcpProxy::Break::BeforeForwarding) {
                    cut(l);
                    return;
                }
                if (armed->when == TcpProxy::Break::ClientSideOnly) {
                    lane.waiting.push_back({clock_.elapsed() + proxy_.halfDelayMs_.load(), std::move(bytes)});
                    flush(l, lane);
                    dropClient(l);
                    return;
                }
                l.dropAtAnswer = true;
            }
        } else if (l.dropAtAnswer) {
            cut(l);
            return;
        } else if (l.clientGone) {
            return;
        }
        if (fromClient && !l.clientSpokeLast)
            ++proxy_.turns_;
        l.clientSpokeLast = fromClient;
        lane.waiting.push_back({clock_.elapsed() + proxy_.halfDelayMs_.load(), std::move(bytes)});
        flush(l, lane);
    }

    // Writes what is due, arms the timer for the rest; passes a close on once nothing waits.
    void flush(Link& l, Lane& lane)
    {
        if (proxy_.stalled_.load())
            return;  // resume() flushes every lane again
        if (lane.to->state() == QAbstractSocket::ConnectedState) {
            const qint64 now = clock_.elapsed();
            while (!lane.waiting.empty() && lane.waiting.front().due <= now) {
                lane.to->write(lane.waiting.front().bytes);
                lane.waiting.pop_front();
            }
            if (!lane.waiting.empty() && !lane.timer.isActive())
                lane.timer.start(int(lane.waiting.front().due - now));
        }
        if (lane.fromClosed && lane.waiting.empty())
            close(l);
    }

    // Closes the client's side of one link only, later, outside the handler of its own socket;
    // the server's side stays open, and what it sends is swallowed.
    void dropClient(Link& l)
    {
        l.clientGone = true;
        l.client->disconnect();
        QMetaObject::invokeMethod(this, [client = QPointer<QTcpSocket>(l.client.get())] {
            if (client)
                client->abort();
        }, Qt::QueuedConnection);
    }

    // Aborts both sides of one link, later, outside the handler of its own socket.
    void cut(Link& l)
    {
        for (auto* s : {l.client.get(), l.upstream.get()})
            s->disconnect();
        QMetaObject::invokeMethod(this, [this, target = &l] {
            for (auto it = links_.begin(); it != links_.end(); ++it)
                if (it->get() == target) {
                    links_.erase(it);
                    return;
                }
        }, Qt::QueuedConnection);
    }

    void close(Link& l)
    {
        // Later, outside the handler of the socket that called here. Each socket is closed the
        // gentle way: what it has buffered still goes out before it is deleted.
        QMetaObject::invokeMethod(this, [this, target = &l] {
            for (auto it = links_.begin(); it != links_.end(); ++it) {
                if (it->get() != target)
                    continue;
                for (auto* owner : {&target->client, &target->upstream}) {
                    QTcpSocket* s = owner->release();
                    s->disconnect();
                    s->setParent(this);
                    if (s->state() == QAbstractSocket::UnconnectedState) {
                        delete s;
                    } else {
                        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                        s->disconnectFromHost();
                    }
                }
                links_.erase(it);
                return;
            }
        }, Qt::QueuedConnection);
    }

    TcpProxy& proxy_;
    const quint16 upstreamPort_;
    QElapsedTimer clock_;
    QTcpServer server_;
    std::vector<std::unique_ptr<Link>> links_;
};

TcpProxy::TcpProxy(quint16 upstreamPort, std::chrono::milliseconds roundTripDelay)
{
    // The proxy's thread runs an event loop, which Qt allows only in a process with an
    // application object; a test without one gets one for the rest of the process.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "tcpproxy";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    setRoundTripDelay(roundTripDelay);
    thread_ = std::make_unique<QThread>();
    thread_->start();
    worker_ = new ProxyWorker(*this, upstreamPort);
    worker_->moveToThread(thread_.get());
    QMetaObject::invokeMethod(worker_, [this] { port_ = worker_->listen(); }, Qt::BlockingQueuedConnection);
    if (port_ == 0) {
        QMetaObject::invokeMethod(worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
        thread_->quit();
        thread_->wait();
        throw std::runtime_error("tcp proxy: cannot listen on loopback");
    }
}

TcpProxy::~TcpProxy()
{
    QMetaObject::invokeMethod(worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

void TcpProxy::setRoundTripDelay(std::chrono::milliseconds delay)
{
    halfDelayMs_.store(delay.count() / 2);
}

void TcpProxy::breakOnce(Matcher matches, Break when)
{
    const std::lock_guard lock(armedMutex_);
    armed_ = Armed{std::move(matches), when};
    broke_ = false;
}

std::optional<TcpProxy::Armed> TcpProxy::takeIfMatches(const QByteArray& chunk)
{
    const std::lock_guard lock(armedMutex_);
    if (!armed_ || !armed_->matches(chunk))
        return std::nullopt;
    broke_ = true;
    return std::exchange(armed_, std::nullopt);
}

void TcpProxy::setStalled(bool stalled)
{
    stalled_.store(stalled);
    if (!stalled)
        QMetaObject::invokeMethod(worker_, [this] { worker_->resume(); }, Qt::BlockingQueuedConnection);
}

void TcpProxy::cutConnections()
{
    QMetaObject::invokeMethod(worker_, [this] { worker_->cutAll(); }, Qt::BlockingQueuedConnection);
}

}  // namespace tcpproxy
