#pragma once

#include "vws/http_transport.h"

#include <QByteArray>

#include <utility>

// Redirects are followed only within the service itself: the same scheme, host and port as the
// URL the request was first sent to. The request body carries the password (LOG_IN) and the
// session, so a redirect anywhere else is not followed: its answer comes back as it is, like
// any other answer from 300 to 499.
//
// 301, 302, 307 and 308 send the same POST again to the new place; 303 ("See Other") asks for
// the new place with GET, without the body. More than kMaxRedirects in a row is an error
// ("REST request failed: ..."), as for any exchange that ends without an answer.
inline constexpr int kMaxRedirects = 10;

// Every exchange of the chain runs under the one wait: a cancel gives up the chain.
HttpAnswer postFollowingRedirects(HttpTransport& transport, HttpPost request, WaitSignal& wait);
inline HttpAnswer postFollowingRedirects(HttpTransport& transport, HttpPost request)
{
    WaitSignal noCancel;
    return postFollowingRedirects(transport, std::move(request), noCancel);
}

// Same scheme, host and port (a port left out is the scheme's default); false when either URL
// cannot be read.
bool isSameOrigin(const QByteArray& url, const QByteArray& other);
