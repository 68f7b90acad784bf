/*
 * Follows redirects by sending the request again through the transport. Each target is compared
 * with the URL first sent, not with the previous hop, so a chain cannot wander off the service
 * step by step.
 */
#include "vws/redirects.h"

#include "common/app_error.h"

#include <QUrl>

namespace {

bool isFollowedStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

}  // namespace

bool isSameOrigin(const QByteArray& url, const QByteArray& other)
{
    // In strict mode, malformed URL text makes isValid false; a URL with no host is refused too.
    const QUrl a(QString::fromUtf8(url), QUrl::StrictMode);
    const QUrl b(QString::fromUtf8(other), QUrl::StrictMode);
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    // QUrl keeps schemes and host names in lower case.
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(defaultPort(a.scheme())) == b.port(defaultPort(b.scheme()));
}

HttpAnswer postFollowingRedirects(HttpTransport& transport, HttpPost request, WaitSignal& wait)
{
    const QByteArray service = request.url;
    for (int followed = 0;; ++followed) {
        HttpAnswer answer = transport.post(request, wait);
        if (!isFollowedStatus(answer.status) || answer.location.isEmpty() || !isSameOrigin(service, answer.location))
            return answer;
        // With kMaxRedirects 10, ten redirects are followed, and the eleventh answer that
        // redirects again throws.
        if (followed == kMaxRedirects)
            throw AppError(QStringLiteral("REST request failed: more than %1 redirects in a row").arg(kMaxRedirects));
        request.url = answer.location;
        // asGet is never cleared again, so after a 303 the rest of the chain stays GET.
        if (answer.status == 303)
            request.asGet = true;
    }
}
