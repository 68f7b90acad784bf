/*
 * Exercises VwsClient's transport, through CurlTransport, against the fake HTTPS service. It
 * covers empty, error-page, unparsable and differently encoded answers, redirects, certificate
 * checks, a port with no listener, and stalled or slow answers. DoRequest throws an AppError for a
 * 5xx status, an unparsable body, an unknown charset, or no answer at all. A 4xx body, or the body
 * of a redirect that is not followed, is parsed and handed to the processors like any other
 * answer. Failures with no answer leave the request in the client's document, which expectNoAnswer
 * checks through the root element's name.
 */
#include "vws_answers.h"
#include "vws_test_fixture.h"
#include "vws/redirects.h"

#include <QStringEncoder>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

using Transport = VwsExchangeTest;

// The message shown when an answer arrives with an empty body.
const QString kEmptyAnswer = QStringLiteral("Ответ от Велмар не содержит данных");

TEST_F(Transport, EmptyBodyIsReportedOnceAndChangesNothing)
{
    server().enqueue(ScriptedAnswer::raw(200, "application/xml", QByteArray()));
    dm->SESSION_ID = QStringLiteral("KEEP");
    dm->CreateLogoutRequest();
    dm->DoRequest();
    dm->ProcessLogoutResponse();
    EXPECT_EQ(boxes.messages(), QStringList{kEmptyAnswer});
    EXPECT_EQ(boxes.shown.at(0).icon, ModalBoxes::Icon::Error);
    // After an empty answer the document holds no node at all, not even the old request. The
    // session survives because processing stops at the empty answer.
    EXPECT_FALSE(dm->XMLDocumentVWS.first_child()) << "no node at all";
    EXPECT_EQ(dm->SESSION_ID, QStringLiteral("KEEP"));
}

TEST_F(Transport, ClientErrorPageIsProcessedAsAnAnswer)
{
    struct Case {
        const char* what;
        int status;
        QByteArray contentType;
        QByteArray body;
        QString error;  // part of the error thrown, "" for none
        QStringList shown;
    };
    // Both HTML pages come with status 404: one fails to parse, and the other parses but lacks
    // XPAYLOAD. The 400 answer is read like any refusal, and its cut message is shown.
    const Case cases[] = {
        {"HTML that is no XML", 404, "text/html",
         "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1><hr></body></html>",
         QStringLiteral("XML parse error"), {}},
        {"HTML that parses", 404, "text/html", "<html><body><h1>Not Found</h1></body></html>", QStringLiteral("XPAYLOAD"), {}},
        {"a refusal with status 400", 400, "application/xml",
         vwsanswer::refused(QStringLiteral("ORA-20000: Неверный запрос")), QString(), {QStringLiteral("Неверный запрос")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        server().enqueue(ScriptedAnswer::raw(c.status, c.contentType, c.body));
        dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
        const QString err = errorOf([&] {
            dm->DoRequest();
            dm->ProcessLogonResponse();
        });
        // StatusCode is recorded even when parsing or processing throws afterwards.
        EXPECT_EQ(dm->RESTResponseVWS.StatusCode, c.status);
        if (c.error.isEmpty())
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        else
            EXPECT_TRUE(err.contains(c.error)) << err.toStdString();
        EXPECT_EQ(boxes.messages(), c.shown) << "never the empty-answer message";
        EXPECT_TRUE(dm->SESSION_ID.isEmpty());
    }
}

TEST_F(Transport, ServerErrorRaisesTheStatusLineAndHandsNothingOver)
{
    server().enqueue(ScriptedAnswer::raw(503, "text/html", "<html>down</html>"));
    dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
    // A 5xx status is thrown as the bare status line before any body is loaded, so the document
    // still holds the request.
    EXPECT_EQ(errorOf([&] { dm->DoRequest(); }), QStringLiteral("HTTP/1.1 503 Service Unavailable"));
    EXPECT_EQ(rootName(), QStringLiteral("XREQUEST")) << "the answer was not loaded";
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Transport, UnparsableBodyIsAnErrorAndLeavesTheDocumentEmpty)
{
    // The root element is never closed, so the parser fails, and the error names the line.
    server().enqueue(ScriptedAnswer::raw(200, "application/xml", "<XRESPONSE><SSTATE>OK</SSTATE>"));
    dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
    const QString err = errorOf([&] { dm->DoRequest(); });
    EXPECT_TRUE(err.contains(QStringLiteral("XML parse error")) && err.contains(QStringLiteral("line 1"))) << err.toStdString();
    EXPECT_FALSE(dm->XMLDocumentVWS.first_child());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Transport, AnswerIsDecodedWithTheCharsetOfItsContentType)
{
    const QString refusal = QStringLiteral("ORA-20002: Организация не найдена");
    const QByteArray utf8 = vwsanswer::refused(refusal);
    // The bytes of windows-1251 written out, so that the expectation does not lean on a decoder.
    QByteArray cp1251 = utf8;
    cp1251.replace(refusal.toUtf8(), "ORA-20002: \xCE\xF0\xE3\xE0\xED\xE8\xE7\xE0\xF6\xE8\xFF \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED\xE0");
    // Guards against the replace finding nothing: if it did, every case below would send UTF-8 and
    // pass for the wrong reason.
    ASSERT_NE(cp1251, utf8);

    struct Case {
        QByteArray contentType;
        QByteArray body;
    };
    // The charset is matched regardless of case and quotes, and the alias cp1251 is accepted too.
    // With no charset given, the body is read as UTF-8.
    for (const Case& c : {Case{"application/xml; charset=windows-1251", cp1251},
                          Case{"text/xml;charset=\"WINDOWS-1251\"", cp1251},
                          Case{"text/xml; charset=cp1251", cp1251},
                          Case{"application/xml", utf8}}) {
        SCOPED_TRACE(c.contentType.toStdString());
        boxes.shown.clear();
        server().enqueue(ScriptedAnswer::raw(200, c.contentType, c.body));
        dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
        dm->DoRequest();
        dm->ProcessLogonResponse();
        EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Организация не найдена")});
    }

    // An unknown charset makes DoRequest throw an error that names it, instead of guessing a
    // decoding.
    server().enqueue(ScriptedAnswer::raw(200, "application/xml; charset=x-no-such-charset", utf8));
    dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
    EXPECT_TRUE(errorOf([&] { dm->DoRequest(); }).contains(QStringLiteral("x-no-such-charset")));
}

TEST_F(Transport, FollowsRedirectsWithTheBodyAndKeepsCookies)
{
    ScriptedAnswer moved = ScriptedAnswer::raw(302, "text/html", "moved");
    // The first answer is a relative redirect that also sets a cookie. Every later request is
    // answered by the fake from its accounts.
    moved.headers = {{"Location", "/vws/process2"}, {"Set-Cookie", "route=node7; Path=/"}};
    server().enqueue(moved);

    dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    dm->DoRequest();
    dm->ProcessLogonResponse();
    EXPECT_FALSE(dm->SESSION_ID.isEmpty());

    dm->CreateLogoutRequest();
    dm->DoRequest();
    dm->ProcessLogoutResponse();

    const auto sent = requests();
    ASSERT_EQ(sent.size(), 3);
    // The followed request stays a POST with the same body, even though the status is 302.
    EXPECT_EQ(sent[1].method, QByteArray("POST"));
    EXPECT_EQ(sent[1].target, QByteArray("/vws/process2"));
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_TRUE(sent[1].header("Cookie").contains("route=node7"));
    // The cookie set during the logon is sent again with the later logout, so the cookie store
    // outlives a single DoRequest.
    EXPECT_TRUE(sent[2].header("Cookie").contains("route=node7")) << "cookies last for the run";
}

// Failures without an answer all read "REST request failed: " + the client's reason, and leave
// the request in the module document.
void expectNoAnswer(VwsExchangeTest& t, const QString& err, const char* reasonPart)
{
    EXPECT_TRUE(err.startsWith(QStringLiteral("REST request failed: "))) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromLatin1(reasonPart), Qt::CaseInsensitive)) << err.toStdString();
    // The reason after the prefix must run to more than three characters, so an empty reason from
    // the client fails here.
    EXPECT_GT(err.size(), int(strlen("REST request failed: ")) + 3);
    // With no answer, the request is still in the document.
    EXPECT_EQ(t.rootName(), QStringLiteral("XREQUEST"));
}

// The request body carries the password: a redirect is followed only within the service's own
// scheme, host and port. Any other one is not followed, and its body is the answer.
TEST_F(Transport, RedirectElsewhereIsNotFollowedAndItsBodyIsTheAnswer)
{
    // A second service the test CA vouches for under both names, on another port.
    FakeVwsServer elsewhere(FakeVwsTestEnv::caDir() + QStringLiteral("/server.pem"),
                            FakeVwsTestEnv::caDir() + QStringLiteral("/server.key"));
    // A second live server is needed so that any followed redirect would show up as a request
    // recorded on it.
    elsewhere.start();
    const QByteArray here = QByteArray::number(server().port());
    const QByteArray there = QByteArray::number(elsewhere.port());

    struct Case {
        const char* what;
        int status;
        QByteArray location;
    };
    const Case cases[] = {
        {"same host, another port", 302, "https://127.0.0.1:" + there + "/vws/process"},
        {"another host name", 307, "https://localhost:" + there + "/vws/process"},
        {"another name for the same address and port", 308, "https://localhost:" + here + "/vws/process"},
        {"another scheme", 302, "http://127.0.0.1:" + here + "/vws/process"},
        {"a port left out", 301, "https://127.0.0.1/vws/process"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().reset();
        elsewhere.reset();
        boxes.shown.clear();
        // The redirect carries a refusal body, so the message shown proves that the body was read
        // as the answer.
        ScriptedAnswer moved = ScriptedAnswer::xml(vwsanswer::refused(QStringLiteral("ORA-20301: Сервис переехал")), c.status);
        moved.headers = {{"Location", c.location}};
        server().enqueue(moved);

        dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
        dm->DoRequest();
        dm->ProcessLogonResponse();

        EXPECT_EQ(requests().size(), 1) << "nothing sent again";
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << "nothing reached the other place";
        EXPECT_EQ(dm->RESTResponseVWS.StatusCode, c.status);
        EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Сервис переехал")}) << "the redirect's body was the answer";
        EXPECT_TRUE(dm->SESSION_ID.isEmpty());
    }

    // Within the service a redirect is followed, however its target is written, and the next
    // hop is judged against the service again.
    server().reset();
    ScriptedAnswer moved = ScriptedAnswer::raw(307, "text/html", "moved");
    // An absolute URL back to the service's own scheme, host and port is followed. The next hop,
    // to another port, is not followed, so its HTML body becomes the answer and fails for lack of
    // XPAYLOAD.
    moved.headers = {{"Location", "https://127.0.0.1:" + here + "/vws/v2"}};
    ScriptedAnswer away = ScriptedAnswer::raw(302, "text/html", "<html>away</html>");
    away.headers = {{"Location", "https://localhost:" + there + "/vws/process"}};
    server().enqueue(moved);
    server().enqueue(away);
    dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    const QString err = errorOf([&] {
        dm->DoRequest();
        dm->ProcessLogonResponse();
    });
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].target, QByteArray("/vws/v2"));
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    // StatusCode holds the status of the last hop answered.
    EXPECT_EQ(dm->RESTResponseVWS.StatusCode, 302);
    EXPECT_TRUE(err.contains(QStringLiteral("XPAYLOAD"))) << err.toStdString();
}

TEST_F(Transport, EndlessRedirectsWithinTheServiceEndWithoutAnAnswer)
{
    // Queues kMaxRedirects + 1 redirects. The first request plus kMaxRedirects followed hops makes
    // kMaxRedirects + 1 requests. The last answer is one redirect too many, so the client ends
    // with an error naming redirects.
    for (int i = 0; i <= kMaxRedirects; ++i) {
        ScriptedAnswer moved = ScriptedAnswer::raw(302, "text/html", "moved");
        moved.headers = {{"Location", "/vws/again"}};
        server().enqueue(moved);
    }
    dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    expectNoAnswer(*this, errorOf([&] { dm->DoRequest(); }), "redirects");
    EXPECT_EQ(requests().size(), kMaxRedirects + 1);
}

// Wine's Schannel accepts any certificate chain when Windows itself is left to check it (no
// CaFile): only a real Windows shows its store refusing the test CA.
bool systemStoreCheckedHere()
{
#ifdef Q_OS_WIN
    // Returns false only when ntdll.dll exports a function by this name.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
#else
    return true;
#endif
}

TEST_F(Transport, CertificateTheClientDoesNotTrustIsRefused)
{
    // Two untrusted setups are tried: a CA file from an unrelated CA, and no CA file, which leaves
    // the check to the system store.
    for (const QString& caFile : {FakeVwsTestEnv::otherCaDir() + QStringLiteral("/ca.pem"), QString()}) {
        SCOPED_TRACE(caFile.isEmpty() ? "system store" : "another CA");
        if (caFile.isEmpty() && !systemStoreCheckedHere())
            continue;
        FakeVwsTestEnv::pointSettingsAt(server().hostAndPort(), caFile);
        dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
        expectNoAnswer(*this, errorOf([&] { dm->DoRequest(); }), "certificate");
    }
    EXPECT_TRUE(requests().isEmpty()) << "nothing went over an untrusted connection";
}

TEST_F(Transport, CertificateForAnotherHostIsRefused)
{
    FakeVwsServer impostor(FakeVwsTestEnv::caDir() + QStringLiteral("/wrong-host.pem"),
                           FakeVwsTestEnv::caDir() + QStringLiteral("/wrong-host.key"));
    impostor.start();
    FakeVwsTestEnv::pointSettingsAt(impostor.hostAndPort(), FakeVwsTestEnv::caDir() + QStringLiteral("/ca.pem"));
    dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    // The host part of host:port, which the certificate error is expected to name.
    const QByteArray host = impostor.hostAndPort().section(QLatin1Char(':'), 0, 0).toLatin1();
    expectNoAnswer(*this, errorOf([&] { dm->DoRequest(); }), host.constData());
    EXPECT_TRUE(impostor.requests().isEmpty());
}

TEST_F(Transport, NothingListening)
{
    // Port 1 on loopback is taken to have no listener, so the connection fails without any TLS
    // exchange.
    FakeVwsTestEnv::pointSettingsAt(QStringLiteral("127.0.0.1:1"), FakeVwsTestEnv::caDir() + QStringLiteral("/ca.pem"));
    dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
    expectNoAnswer(*this, errorOf([&] { dm->DoRequest(); }), "connect");
}

TEST_F(Transport, ServiceThatNeverAnswersEndsByTheStallLimit)
{
    curl->setStallLimitSeconds(2);
    // This answer holds the request open and never replies, so only the two-second stall limit
    // ends the transfer.
    server().enqueue(ScriptedAnswer::never());
    dm->SESSION_ID = QStringLiteral("KEEP");
    dm->CreateLogoutRequest();
    expectNoAnswer(*this, errorOf([&] { dm->DoRequest(); }), "timed out");
    EXPECT_EQ(requests().size(), 1) << "the request did reach the service";
    EXPECT_EQ(dm->SESSION_ID, QStringLiteral("KEEP"));
    server().reset();  // lets go of the held request
}

}  // namespace

namespace {

// The answer arrives in four pieces 800 ms apart, 3.2 s in all. The stream is never still for the
// 2 s limit, so the transfer completes.
TEST_F(Transport, SlowAnswerThatKeepsMovingIsNotCutOff)
{
    curl->setStallLimitSeconds(2);
    ScriptedAnswer slow = ScriptedAnswer::xml(vwsanswer::logonAccepted(QStringLiteral("SLOW")));
    slow.trickleMs = 800;  // 4 pieces: longer in all than the stall limit, never still for as long
    server().enqueue(slow);
    dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
    dm->DoRequest();
    dm->ProcessLogonResponse();
    EXPECT_EQ(dm->SESSION_ID, QStringLiteral("SLOW"));
}

}  // namespace
