/*
 * Shared fixture for the exchange tests. One FakeVwsTestEnv, holding the fake service and the
 * IVANOV account, lives from SetUpTestSuite to TearDownTestSuite. Before each test, SetUp clears
 * the fake's script and records, points the settings at it with the test CA, and builds a
 * VwsClient that owns a new CurlTransport. The fixture keeps a raw pointer to that transport so
 * tests can tune it, such as its stall limit.
 */
#pragma once

#include "common/app_error.h"
#include "fake_vws_test_env.h"
#include "scripted_boxes.h"
#include "vws/curl_transport.h"
#include "vws/vws_client.h"

#include <gtest/gtest.h>

#include <memory>

// One fake service for the whole suite; each test starts with a fresh module, a clean script
// and no recorded requests.
class VwsExchangeTest : public ::testing::Test {
public:
    QString rootName() const { return QString::fromUtf8(dm->XMLDocumentVWS.document_element().name()); }

protected:
    static constexpr const char* kUser = "IVANOV";
    static constexpr const char* kPassword = "secret";

    static void SetUpTestSuite()
    {
        env = new FakeVwsTestEnv;
        env->server().addAccount(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    }
    static void TearDownTestSuite()
    {
        delete env;
        env = nullptr;
    }

    void SetUp() override
    {
        server().reset();
        // The settings are pointed back at the suite's service before the client is built, undoing
        // any test that re-pointed them.
        FakeVwsTestEnv::pointSettingsAt(server().hostAndPort(), FakeVwsTestEnv::caDir() + QStringLiteral("/ca.pem"));
        auto transport = std::make_unique<CurlTransport>();
        // The pointer is taken before the move, because the unique_ptr is empty afterwards. It is
        // valid only while dm holds the transport.
        curl = transport.get();
        dm = std::make_unique<VwsClient>(boxes, std::move(transport));
    }

    FakeVwsServer& server() { return env->server(); }
    QList<RecordedRequest> requests() const { return env->server().requests(); }

    // The error DoRequest (or what follows it) throws, "" when none.
    template <typename F>
    static QString errorOf(F&& f)
    {
        // Only AppError is caught; any other exception still fails the test.
        try {
            f();
        } catch (const AppError& e) {
            return e.text();
        }
        return QString();
    }

    // An inline static, so this header alone defines the pointer that is shared by every test in
    // the suite.
    static inline FakeVwsTestEnv* env = nullptr;
    ScriptedBoxes boxes;
    CurlTransport* curl = nullptr;
    std::unique_ptr<VwsClient> dm;
};
