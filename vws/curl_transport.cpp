#include "vws/curl_transport.h"

#include "common/app_error.h"

#include <curl/curl.h>

#include <chrono>

namespace {

constexpr const char* kUserAgent = "zorv2velmar/1.0";

void initCurlOnce()
{
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK)
        throw AppError(QStringLiteral("REST request failed: %1").arg(QString::fromUtf8(curl_easy_strerror(rc))));
}

struct Received {
    HttpAnswer answer;
    bool tooLarge = false;

    // Stall watch: the exchange is given up when neither direction has moved a byte for
    // stallLimit. (curl's own low-speed limit averages over several seconds and so reacts
    // seconds late.)
    std::chrono::seconds stallLimit{0};
    curl_off_t lastMoved = -1;
    std::chrono::steady_clock::time_point lastMoveTime = std::chrono::steady_clock::now();
    bool stalled = false;

    WaitSignal* wait = nullptr;
    curl_off_t reportedBytes = 0;
};

// "Получено 640 КБ…", "Получено 12,4 МБ…": what has come in of an answer still streaming.
QString receivedText(curl_off_t bytes)
{
    if (bytes < 1024 * 1024)
        return QStringLiteral("Получено %1 КБ…").arg(bytes / 1024);
    const QString mb = QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("Получено %1 МБ…").arg(mb);
}

int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    (void)dlTotal;
    (void)ulTotal;
    auto* received = static_cast<Received*>(user);
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t moved = dlNow + ulNow;
    // Small answers come and go unseen; a large one says how far it has got.
    if (received->wait && dlNow >= 64 * 1024 && dlNow - received->reportedBytes >= 64 * 1024) {
        received->reportedBytes = dlNow;
        received->wait->setDetail(receivedText(dlNow));
    }
    if (moved != received->lastMoved) {
        received->lastMoved = moved;
        received->lastMoveTime = now;
        return 0;
    }
    if (now - received->lastMoveTime >= received->stallLimit) {
        received->stalled = true;
        return 1;  // aborts the transfer
    }
    return 0;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* received = static_cast<Received*>(user);
    const size_t bytes = size * count;
    if (received->answer.body.size() + qsizetype(bytes) > CurlTransport::kMaxBodyBytes) {
        received->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    received->answer.body.append(data, qsizetype(bytes));
    return bytes;
}

// Keeps the last status line: after an interim "100 Continue" a new one starts.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* received = static_cast<Received*>(user);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    if (line.startsWith("HTTP/"))
        received->answer.statusLine = line;
    return bytes;
}

class HeaderList {
public:
    void add(const QByteArray& line) { list_ = curl_slist_append(list_, line.constData()); }
    curl_slist* get() const { return list_; }
    ~HeaderList() { curl_slist_free_all(list_); }

private:
    curl_slist* list_ = nullptr;
};

}  // namespace

struct CurlTransport::Handle {
    CURL* curl = nullptr;
    // Lives as long as the easy handle: its connection cache keeps the connection between
    // exchanges.
    CURLM* multi = nullptr;
    ~Handle()
    {
        if (multi)
            curl_multi_cleanup(multi);
        if (curl)
            curl_easy_cleanup(curl);
    }

    // curl_easy_perform, but given up as soon as the wait is cancelled: the poll sleeps at most
    // a second, and a cancel wakes it at once. Throws OperationCancelled for a cancel.
    CURLcode perform(WaitSignal& wait)
    {
        if (curl_multi_add_handle(multi, curl) != CURLM_OK)
            throw AppError(QStringLiteral("REST request failed: the HTTP client cannot start the exchange"));
        CURLM* const m = multi;
        wait.setWakeUp([m] { curl_multi_wakeup(m); });
        CURLcode result = CURLE_OK;
        bool done = false;
        while (!done && !wait.cancelled()) {
            int running = 0;
            const CURLMcode mc = curl_multi_perform(multi, &running);
            if (mc != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) {
                    result = msg->data.result;
                    done = true;
                }
            }
            if (done || running == 0)
                break;
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        wait.setWakeUp({});
        // Taken out in the middle of an exchange, the handle's connection is closed.
        curl_multi_remove_handle(multi, curl);
        if (!done && wait.cancelled())
            throw OperationCancelled();
        return result;
    }
};

CurlTransport::CurlTransport() : handle_(std::make_unique<Handle>()) {}

CurlTransport::~CurlTransport() = default;

HttpAnswer CurlTransport::post(const HttpPost& request, WaitSignal& wait)
{
    initCurlOnce();
    if (!handle_->curl) {
        handle_->curl = curl_easy_init();
        if (!handle_->curl)
            throw AppError(QStringLiteral("REST request failed: the HTTP client cannot be initialised"));
        handle_->multi = curl_multi_init();
        if (!handle_->multi)
            throw AppError(QStringLiteral("REST request failed: the HTTP client cannot be initialised"));
    }
    CURL* curl = handle_->curl;
    curl_easy_reset(curl);  // options only: connections and cookies stay

    char errorBuffer[CURL_ERROR_SIZE] = {};
    Received received;

    HeaderList headers;
    headers.add("Content-Type: " + request.contentType);
    headers.add("Accept: " + request.accept);
    headers.add("Accept-Charset: UTF-8, *;q=0.8");
    headers.add("Expect:");  // the body goes out at once, without waiting for "100 Continue"

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    if (request.asGet) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.body.constData());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);

    // Redirects are the caller's to follow or not (vws/redirects.h): curl would take the body
    // and the cookies to any host a Location names.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty file name switches the cookie engine on without reading any file. The reset above
    // switched it off, but kept the handle's cookies: the session's cookie goes out again.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");

    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.isEmpty()) {
        const QByteArray caFile = request.caFile.toLocal8Bit();
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }

    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(connectTimeout_));
    received.stallLimit = std::chrono::seconds(stallLimit_);
    received.wait = &wait;
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &received);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &received);

    CURLcode rc = CURLE_OK;
    try {
        rc = handle_->perform(wait);
    } catch (...) {
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
        throw;
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    if (rc != CURLE_OK) {
        QString reason;
        if (received.tooLarge)
            reason = QStringLiteral("the answer is larger than %1 bytes").arg(kMaxBodyBytes);
        else if (received.stalled)
            reason = QStringLiteral("timed out: nothing received from the service for %1 seconds").arg(stallLimit_);
        else
            reason = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
        throw AppError(QStringLiteral("REST request failed: ") + reason.trimmed());
    }

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* contentType = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
    received.answer.status = int(status);
    received.answer.contentType = contentType ? QByteArray(contentType) : QByteArray();
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    received.answer.location = location ? QByteArray(location) : QByteArray();
    return received.answer;
}
