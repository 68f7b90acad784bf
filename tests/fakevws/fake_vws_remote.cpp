// FakeVwsServer for the Windows suites under Wine: every call goes to a native fake_vws through
// its control channel (fake_vws_control.h), named by ZV_FAKE_VWS_CONTROL=host:port. The HTTPS
// service itself runs natively on 127.0.0.1, where the client under test reaches it.
#include "fake_vws_server.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <curl/curl.h>
#include <windows.h>

#include "wine_paths.h"

#include <stdexcept>

namespace {

QString base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }
QByteArray bytesOf(const QJsonValue& v) { return QByteArray::fromBase64(v.toString().toLatin1()); }

// This is curl's write callback. It appends each received piece to the QByteArray given as
// WRITEDATA and reports the whole piece as taken, because a shorter count makes curl abort the
// transfer.
size_t collect(char* data, size_t size, size_t count, void* out)
{
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * count));
    return size * count;
}

// Sends one control command and returns its JSON answer. It throws when ZV_FAKE_VWS_CONTROL is
// unset, when the transfer fails, or on any status but 200. A 500 from the control carries the
// native side's exception text, and that text ends up in the thrown message.
QJsonObject call(const char* command, const QJsonObject& in)
{
    const QByteArray control = qgetenv("ZV_FAKE_VWS_CONTROL");
    if (control.isEmpty())
        throw std::runtime_error("ZV_FAKE_VWS_CONTROL names no fake_vws control channel");
    const QByteArray url = "http://" + control + "/" + command;
    const QByteArray body = QJsonDocument(in).toJson(QJsonDocument::Compact);
    QByteArray answer;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // No proxy is ever used for the control channel.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    // Without a type curl says form-urlencoded, which the control's HTTP server takes up to 8 KB only.
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // Sixty seconds caps each command, so a stuck native side fails the test instead of hanging
    // it.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Cleanup comes before the checks, so the throwing paths below leak neither the handle nor the
    // header list.
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK)
        throw std::runtime_error(std::string("fake_vws control: ") + curl_easy_strerror(rc));
    if (status != 200)
        throw std::runtime_error("fake_vws control: HTTP " + std::to_string(status) + " " + answer.toStdString());
    // Commands with nothing to report send {}, which reads back as an empty object.
    return QJsonDocument::fromJson(answer).object();
}

// The native service reads files by their Linux names; Wine knows how its drives map.
QString nativePath(const QString& path) { return winetest::unixName(path); }

}  // namespace

// Paths are translated once here and kept; start sends them along with create.
FakeVwsServer::FakeVwsServer(const QString& certFile, const QString& keyFile)
    : certFile_(nativePath(certFile)), keyFile_(nativePath(keyFile))
{
}

FakeVwsServer::~FakeVwsServer()
{
    // stop talks to the control channel and can throw; a destructor must not let that escape, so a
    // failed stop is dropped.
    try {
        stop();
    } catch (const std::exception&) {
    }
}

// The port argument is ignored, because the control's create starts the native server without one.
int FakeVwsServer::start(int)
{
    const QJsonObject out = call("create", {{QStringLiteral("cert"), certFile_}, {QStringLiteral("key"), keyFile_}});
    id_ = out[u"id"].toInt();
    port_ = out[u"port"].toInt();
    return port_;
}

void FakeVwsServer::stop()
{
    // An id_ of 0 means the server was never started or is already stopped, since the control
    // hands out ids from 1.
    if (id_ == 0)
        return;
    const int id = id_;
    // The id is cleared before the call, so the destructor does not repeat a stop that threw.
    id_ = 0;
    call("stop", {{QStringLiteral("id"), id}});
}

void FakeVwsServer::wait()
{
    // The native listener lives in another process, so there is no thread here to join.
    throw std::runtime_error("a remote fake service cannot be waited for");
}

// By name: Schannel matches the host against the DNS names of a certificate only, never against
// its IP addresses (the test certificate names both localhost and 127.0.0.1).
QString FakeVwsServer::hostAndPort() const
{
    return QStringLiteral("localhost:%1").arg(port_);
}

void FakeVwsServer::addAccount(const QString& user, const QString& password)
{
    // Like every setter here, this needs start first: with id_ 0 the control answers "no fake
    // service 0" and call throws.
    call("account", {{QStringLiteral("id"), id_}, {QStringLiteral("user"), user}, {QStringLiteral("password"), password}});
}

void FakeVwsServer::setContractPath(const QString& path)
{
    // Only the path is translated; the year, the INN and the document go over unchanged.
    call("contractPath", {{QStringLiteral("id"), id_}, {QStringLiteral("path"), nativePath(path)}});
}

void FakeVwsServer::setContractInn(const QString& inn)
{
    call("contractInn", {{QStringLiteral("id"), id_}, {QStringLiteral("inn"), inn}});
}

void FakeVwsServer::putContractDocument(const QString& year, const QString& inn, const QByteArray& document)
{
    call("document", {{QStringLiteral("id"), id_},
                      {QStringLiteral("year"), year},
                      {QStringLiteral("inn"), inn},
                      {QStringLiteral("document"), base64(document)}});
}

void FakeVwsServer::enqueue(const ScriptedAnswer& answer)
{
    // Headers go as [name, value] pairs of base64, the form that headersOf reads on the control
    // side.
    QJsonArray headers;
    for (const auto& [name, value] : answer.headers)
        headers.append(QJsonArray{base64(name), base64(value)});
    call("enqueue", {{QStringLiteral("id"), id_},
                     {QStringLiteral("status"), answer.status},
                     {QStringLiteral("contentType"), base64(answer.contentType)},
                     {QStringLiteral("body"), base64(answer.body)},
                     {QStringLiteral("headers"), headers},
                     {QStringLiteral("hang"), answer.hang},
                     {QStringLiteral("trickleMs"), answer.trickleMs}});
}

QList<RecordedRequest> FakeVwsServer::requests() const
{
    QList<RecordedRequest> out;
    // Each request comes back with every byte field in base64, and each field is decoded here into
    // a RecordedRequest.
    for (const QJsonValue& v : call("requests", {{QStringLiteral("id"), id_}})[u"requests"].toArray()) {
        const QJsonObject o = v.toObject();
        RecordedRequest r;
        r.method = bytesOf(o[u"method"]);
        r.target = bytesOf(o[u"target"]);
        for (const QJsonValue& h : o[u"headers"].toArray())
            r.headers.append({bytesOf(h.toArray().at(0)), bytesOf(h.toArray().at(1))});
        r.body = bytesOf(o[u"body"]);
        out.append(r);
    }
    return out;
}

QSet<QString> FakeVwsServer::openSessions() const
{
    QSet<QString> out;
    // Session names travel as plain JSON strings, not base64.
    for (const QJsonValue& v : call("sessions", {{QStringLiteral("id"), id_}})[u"sessions"].toArray())
        out.insert(v.toString());
    return out;
}

void FakeVwsServer::reset()
{
    // The reset happens on the native side; the id and port stay valid afterwards.
    call("reset", {{QStringLiteral("id"), id_}});
}
