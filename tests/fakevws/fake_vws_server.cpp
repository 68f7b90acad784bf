#include "fake_vws_server.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

FakeVwsServer::FakeVwsServer(const QString& certFile, const QString& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(),
                                                   keyFile.toLocal8Bit().constData()))
{
    // Without a loadable certificate and key the server cannot serve HTTPS, so construction fails
    // at once.
    if (!server_->is_valid())
        throw std::runtime_error("fake_vws: cannot load certificate " + certFile.toStdString() + " / key " +
                                 keyFile.toStdString());
    // Short keep-alive: a client that keeps its connection open does not hold up stop().
    server_->set_keep_alive_timeout(1);
    // An answer goes out as headers and body in separate writes; with Nagle on, the body waited
    // for the client's delayed acknowledgement now and then, 40 ms on loopback.
    server_->set_tcp_nodelay(true);

    // Handlers run on the server's threads, and everything they share goes through handle under
    // mutex_.
    server_->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest recorded;
        recorded.method = QByteArray::fromStdString(req.method);
        recorded.target = QByteArray::fromStdString(req.target);
        for (const auto& [name, value] : req.headers)
            recorded.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        recorded.body = QByteArray::fromStdString(req.body);

        const ScriptedAnswer answer = handle(recorded);
        res.status = answer.status;
        for (const auto& h : answer.headers)
            res.set_header(h.first.toStdString(), h.second.toStdString());
        if (answer.trickleMs > 0) {
            const std::string body = answer.body.toStdString();
            const int delay = answer.trickleMs;
            // A trickled body goes out in about four pieces, each sent after the delay. A 10-byte
            // body gives pieces of 3, 3, 3 and 1 and then done. An empty body writes nothing and
            // ends after one delay.
            res.set_chunked_content_provider(answer.contentType.toStdString(),
                                             [body, delay](size_t offset, httplib::DataSink& sink) {
                const size_t piece = body.size() / 4 + 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                const size_t n = std::min(piece, body.size() - offset);
                // A failed write, as when the client has gone away, ends the answer.
                if (n > 0 && !sink.write(body.data() + offset, n))
                    return false;
                if (offset + n >= body.size())
                    sink.done();
                return true;
            });
        } else if (!answer.contentType.isEmpty()) {
            res.set_content(answer.body.toStdString(), answer.contentType.toStdString());
        } else {
            res.body = answer.body.toStdString();
        }
    });
}

FakeVwsServer::~FakeVwsServer()
{
    stop();
}

ScriptedAnswer FakeVwsServer::handle(const RecordedRequest& request)
{
    std::unique_lock lock(mutex_);
    requests_.append(request);
    // Scripted answers are used in queue order, one per request, before any protocol answer.
    if (!script_.empty()) {
        ScriptedAnswer scripted = script_.front();
        script_.pop_front();
        if (scripted.hang) {
            const int generation = generation_;
            // The predicate is checked under the lock, so a stop that came earlier frees the
            // handler at once. The generation taken here lets a reset free only the answers held
            // before it.
            stopping_.wait(lock, [&] { return stopped_ || generation_ != generation; });
            return ScriptedAnswer::raw(503, "text/plain", "stopped");
        }
        return scripted;
    }
    return ScriptedAnswer::raw(200, "application/xml; charset=UTF-8", protocol_.answer(request.body));
}

int FakeVwsServer::start(int port)
{
    // Port 0 lets the system choose a free port; an explicit port that cannot be bound gives -1
    // and the throw below.
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                      : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0)
        throw std::runtime_error("fake_vws: cannot listen on 127.0.0.1:" + std::to_string(port));
    {
        std::lock_guard lock(mutex_);
        // This is cleared before the listener starts, so hanging answers on a restarted server
        // wait again.
        stopped_ = false;
    }
    listener_ = std::thread([this] { server_->listen_after_bind(); });
    return port_;
}

void FakeVwsServer::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    // Held handlers are released before the server stops, so the join below is not left waiting on
    // a handler blocked in stopping_.
    stopping_.notify_all();
    if (server_)
        server_->stop();
    // The joinable check makes a second stop, such as the destructor's after an explicit stop,
    // skip the join.
    if (listener_.joinable())
        listener_.join();
}

void FakeVwsServer::wait()
{
    if (listener_.joinable())
        listener_.join();
}

QString FakeVwsServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void FakeVwsServer::addAccount(const QString& user, const QString& password)
{
    std::lock_guard lock(mutex_);
    protocol_.addAccount(user, password);
}

void FakeVwsServer::setContractPath(const QString& path)
{
    std::lock_guard lock(mutex_);
    protocol_.contracts().setPath(path);
}

void FakeVwsServer::setContractInn(const QString& inn)
{
    std::lock_guard lock(mutex_);
    protocol_.contracts().setInn(inn);
}

void FakeVwsServer::putContractDocument(const QString& year, const QString& inn, const QByteArray& document)
{
    std::lock_guard lock(mutex_);
    protocol_.contracts().put(year, inn, document);
}

void FakeVwsServer::enqueue(const ScriptedAnswer& answer)
{
    std::lock_guard lock(mutex_);
    script_.push_back(answer);
}

QList<RecordedRequest> FakeVwsServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

QSet<QString> FakeVwsServer::openSessions() const
{
    std::lock_guard lock(mutex_);
    return protocol_.openSessions();
}

void FakeVwsServer::reset()
{
    {
        std::lock_guard lock(mutex_);
        ++generation_;  // lets go of requests held by never()
        script_.clear();
        requests_.clear();
        protocol_.forgetSessions();
        protocol_.contracts().clear();
    }
    // Waiters are notified after the lock is released; they see the new generation and answer 503.
    stopping_.notify_all();
}
