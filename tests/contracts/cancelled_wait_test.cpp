// Giving up a web exchange: whatever holds the answer back (a service that never answers, a
// host that takes the connection and never speaks TLS, an answer that trickles in), «Отмена»
// ends the wait at once with «Операция отменена пользователем», and the operation ends as it
// does for any failure of its exchange.
#include "cancelling_wait.h"
#include "contracts_fixture.h"
#include "logon/session_service.h"
#include "silent_listener.h"
#include "vws_answers.h"

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

class CancelledWait : public ContractsRefreshTest {
protected:
    enum class Hold { NeverAnswers, NoTls, Trickles };

    // Makes the next exchange wait in the way given.
    void hold(Hold how)
    {
        switch (how) {
        case Hold::NeverAnswers:
            server().enqueue(ScriptedAnswer::never());
            break;
        case Hold::NoTls:
            FakeVwsTestEnv::pointSettingsAt(QStringLiteral("127.0.0.1:%1").arg(silent.port()),
                                            FakeVwsTestEnv::caDir() + QStringLiteral("/ca.pem"));
            break;
        case Hold::Trickles: {
            // 2 MB in four pieces 700 ms apart: the cancel comes after the first piece.
            ScriptedAnswer slow = ScriptedAnswer::xml(QByteArray(2 * 1024 * 1024, ' ') + "<XRESPONSE/>");
            slow.trickleMs = 700;
            server().enqueue(slow);
            break;
        }
        }
    }

    static const char* name(Hold how)
    {
        return how == Hold::NeverAnswers ? "service never answers"
               : how == Hold::NoTls      ? "TCP accepted, no TLS"
                                         : "answer trickles in";
    }

    // Runs one operation under a wait cancelled after 1.2 s; returns its error text.
    QString cancelled(Hold how, const std::function<void()>& operation)
    {
        hold(how);
        CancellingWait wait(1200);
        dm->setBusyWait(wait);
        const QString error = errorOf(operation);
        dm->setBusyWait(DirectWait::instance());
        server().reset();  // lets go of the held request
        FakeVwsTestEnv::pointSettingsAt(server().hostAndPort(), FakeVwsTestEnv::caDir() + QStringLiteral("/ca.pem"));

        EXPECT_EQ(wait.afterCancel.size(), 1u) << "the exchange was still waiting when cancelled";
        if (!wait.afterCancel.empty()) {
            EXPECT_LT(wait.afterCancel[0], 1000ms) << "given up at once";
        }
        if (how == Hold::Trickles) {
            EXPECT_TRUE(wait.lastDetail.startsWith(QStringLiteral("Получено "))) << wait.lastDetail.toStdString();
        }
        lastTexts = wait.texts;
        return error;
    }

    const Hold holds[3] = {Hold::NeverAnswers, Hold::NoTls, Hold::Trickles};
    SilentListener silent;
    QStringList lastTexts;
};

TEST_F(CancelledWait, LogonKeepsNoSessionAndTheModuleStillWorks)
{
    DataModuleSession<VwsClient> session(*dm);
    for (Hold how : holds) {
        SCOPED_TRACE(name(how));
        dm->SESSION_ID.clear();
        EXPECT_EQ(cancelled(how, [&] { session.logIn(QString::fromLatin1(kUser), QString::fromLatin1(kPassword)); }),
                  QStringLiteral("Операция отменена пользователем"));
        EXPECT_EQ(lastTexts, QStringList{QStringLiteral("Подключение к ВЕЛМАР…")});
        EXPECT_TRUE(dm->SESSION_ID.isEmpty());
        EXPECT_TRUE(boxes.shown.isEmpty());

        session.logIn(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
        EXPECT_FALSE(dm->SESSION_ID.isEmpty()) << "the next exchange goes through";
    }
}

TEST_F(CancelledWait, LogoffKeepsTheSession)
{
    DataModuleSession<VwsClient> session(*dm);
    const QString before = dm->SESSION_ID;
    for (Hold how : holds) {
        SCOPED_TRACE(name(how));
        EXPECT_EQ(cancelled(how, [&] { session.logOut(); }), QStringLiteral("Операция отменена пользователем"));
        EXPECT_EQ(lastTexts, QStringList{QStringLiteral("Отключение от ВЕЛМАР…")});
        EXPECT_EQ(dm->SESSION_ID, before) << "the service did not answer";
    }
}

TEST_F(CancelledWait, RefreshLeavesAnEmptyGridAndBothButtonsOff)
{
    for (Hold how : holds) {
        SCOPED_TRACE(name(how));
        controls.contractsUpdateBtnEnabled = true;
        controls.contractImportEnabled = true;
        EXPECT_EQ(cancelled(how, [&] { refreshContracts(*dm, boxes, grid, controls); }),
                  QStringLiteral("Операция отменена пользователем"));
        EXPECT_EQ(lastTexts, QStringList{QStringLiteral("Запрос контрактов ВЕЛМАР за 2025 год…")});
        EXPECT_EQ(grid.dataRowCount(), 0) << "no half-filled grid";
        EXPECT_FALSE(controls.contractsUpdateBtnEnabled);
        EXPECT_FALSE(controls.contractImportEnabled);
        EXPECT_EQ(rootName(), QStringLiteral("XREQUEST")) << "nothing of an answer was taken in";
    }
    // A refresh afterwards fills the grid as ever (the service forgot its sessions meanwhile).
    DataModuleSession<VwsClient>(*dm).logIn(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    server().setContractPath(QStringLiteral(ZV_DEMO_CONTRACTS));
    EXPECT_EQ(refresh(), QString());
    server().setContractPath(QString());
    EXPECT_EQ(grid.dataRowCount(), 36);
    EXPECT_TRUE(controls.contractImportEnabled);
}

// Without a cancel the program's own limits end the wait: the connect limit (the TLS handshake
// included) and the stall limit, here shortened to 2 s.
TEST_F(CancelledWait, WithoutCancelTheTimeLimitsEndTheWait)
{
    curl->setConnectTimeoutSeconds(2);
    curl->setStallLimitSeconds(2);
    for (Hold how : {Hold::NeverAnswers, Hold::NoTls}) {
        SCOPED_TRACE(name(how));
        hold(how);
        const auto start = std::chrono::steady_clock::now();
        const QString error = errorOf([&] { refreshContracts(*dm, boxes, grid, controls); });
        const auto took = std::chrono::steady_clock::now() - start;
        server().reset();
        FakeVwsTestEnv::pointSettingsAt(server().hostAndPort(), FakeVwsTestEnv::caDir() + QStringLiteral("/ca.pem"));
        EXPECT_TRUE(error.startsWith(QStringLiteral("REST request failed: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("time"), Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_LT(took, 10s);
    }
}

}  // namespace
