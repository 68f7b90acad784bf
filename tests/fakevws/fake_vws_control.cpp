/*
 * Runs the control channel through which another process creates and drives fake services.
 * serveFakeVwsControl routes each POST /<command> to Control::run. That method turns the JSON
 * object into calls on a FakeVwsServer looked up by id and answers in JSON. Any exception becomes
 * a 500 that carries its text. Byte strings cross in base64, and headers cross as [name, value]
 * pairs.
 */
#include "fake_vws_control.h"

#include "fake_vws_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace {

QByteArray bytesOf(const QJsonValue& v) { return QByteArray::fromBase64(v.toString().toLatin1()); }
QString base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

QJsonArray headersJson(const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QJsonArray out;
    for (const auto& [name, value] : headers)
        out.append(QJsonArray{base64(name), base64(value)});
    return out;
}

// A pair with a missing element reads as an empty byte string, since QJsonArray::at gives
// Undefined out of range.
QList<QPair<QByteArray, QByteArray>> headersOf(const QJsonValue& v)
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const QJsonValue& h : v.toArray())
        out.append({bytesOf(h.toArray().at(0)), bytesOf(h.toArray().at(1))});
    return out;
}

class Control {
public:
    QJsonObject run(const std::string& command, const QJsonObject& in)
    {
        // One lock covers every command, because the HTTP server can run handlers on several
        // threads and servers_ and lastId_ are shared.
        std::lock_guard lock(mutex_);
        if (command == "create") {
            // The server is started before it gets an id, so a throwing constructor or start
            // leaves no entry and uses up no id.
            auto server = std::make_unique<FakeVwsServer>(in[u"cert"].toString(), in[u"key"].toString());
            const int port = server->start();
            // Ids start at 1, so an id of 0, which is also what a missing id field reads as, never
            // names a server.
            const int id = ++lastId_;
            servers_[id] = std::move(server);
            return {{QStringLiteral("id"), id}, {QStringLiteral("port"), port}};
        }
        const int id = in[u"id"].toInt();
        auto it = servers_.find(id);
        if (it == servers_.end())
            throw std::runtime_error("no fake service " + std::to_string(id));
        FakeVwsServer& s = *it->second;
        if (command == "stop")
            servers_.erase(it);
        else if (command == "account")
            s.addAccount(in[u"user"].toString(), in[u"password"].toString());
        else if (command == "contractPath")
            s.setContractPath(in[u"path"].toString());
        else if (command == "contractInn")
            s.setContractInn(in[u"inn"].toString());
        else if (command == "document")
            s.putContractDocument(in[u"year"].toString(), in[u"inn"].toString(), bytesOf(in[u"document"]));
        else if (command == "enqueue") {
            ScriptedAnswer a;
            a.status = in[u"status"].toInt();
            a.contentType = bytesOf(in[u"contentType"]);
            a.body = bytesOf(in[u"body"]);
            a.headers = headersOf(in[u"headers"]);
            a.hang = in[u"hang"].toBool();
            a.trickleMs = in[u"trickleMs"].toInt();
            s.enqueue(a);
        } else if (command == "requests") {
            QJsonArray list;
            for (const RecordedRequest& r : s.requests())
                list.append(QJsonObject{{QStringLiteral("method"), base64(r.method)},
                                        {QStringLiteral("target"), base64(r.target)},
                                        {QStringLiteral("headers"), headersJson(r.headers)},
                                        {QStringLiteral("body"), base64(r.body)}});
            return {{QStringLiteral("requests"), list}};
        } else if (command == "sessions") {
            QJsonArray list;
            for (const QString& session : s.openSessions())
                list.append(session);
            return {{QStringLiteral("sessions"), list}};
        } else if (command == "reset")
            s.reset();
        else
            throw std::runtime_error("unknown command " + command);
        // Commands with nothing to report answer an empty object, sent as {}.
        return {};
    }

private:
    std::mutex mutex_;
    int lastId_ = 0;
    std::map<int, std::unique_ptr<FakeVwsServer>> servers_;
};

}  // namespace

int serveFakeVwsControl(int port)
{
    Control control;
    httplib::Server http;
    // The path's single word is the command: POST /enqueue runs "enqueue".
    http.Post(R"(/(\w+))", [&control](const httplib::Request& req, httplib::Response& res) {
        try {
            // A body that is not a JSON object reads as an empty object, so any command that needs
            // an id fails with "no fake service 0".
            const QJsonObject in = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            const QJsonObject out = control.run(req.matches[1].str(), in);
            res.set_content(QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        } catch (const std::exception& e) {
            res.status = 500;
            res.set_content(e.what(), "text/plain");
        }
    });
    // Binding before listening lets a failure be reported before the ready line is printed.
    if (!http.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr, "fake_vws: cannot bind the control port %d\n", port);
        return 1;
    }
    std::printf("fake_vws control on http://127.0.0.1:%d\n", port);
    // The flush sends the ready line at once even when stdout is a pipe, where it would otherwise
    // sit in a buffer.
    std::fflush(stdout);
    http.listen_after_bind();
    return 0;
}
