#pragma once

#include "vws/http_transport.h"

#include <memory>

// HTTPS over libcurl, synchronous, HTTP/1.1. Peer certificate and host name are always
// verified. One handle serves the whole run, so the cookies the service sets are sent back and
// the connection is reused. The exchange runs through curl's multi interface so that a cancel
// from another thread wakes it at once.
//
// Time limits: connecting (TLS handshake included) may take connectTimeoutSeconds; after that
// the exchange is given up only when no byte has moved for stallLimitSeconds. A slow answer
// that keeps coming is never cut off.
class CurlTransport : public HttpTransport {
public:
    static constexpr int kDefaultConnectTimeoutSeconds = 30;
    static constexpr int kDefaultStallLimitSeconds = 60;

    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    using HttpTransport::post;
    HttpAnswer post(const HttpPost& request, WaitSignal& wait) override;

    void setConnectTimeoutSeconds(int seconds) { connectTimeout_ = seconds; }
    void setStallLimitSeconds(int seconds) { stallLimit_ = seconds; }

    // Largest answer body accepted; a bigger one ends the exchange with an error.
    static constexpr qsizetype kMaxBodyBytes = qsizetype(512) * 1024 * 1024;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    int connectTimeout_ = kDefaultConnectTimeoutSeconds;
    int stallLimit_ = kDefaultStallLimitSeconds;
};
