/*
 * Drives VwsClient's logon and logoff against the suite's fake service. Each exchange is three
 * calls in a fixed order. A Create...Request call builds the request XML in the client's document,
 * DoRequest posts it and loads the answer, and a Process...Response call reads SSTATE and XPAYLOAD
 * to set or clear SESSION_ID and to show refusals through the scripted boxes. A test either lets
 * the fake answer from its own accounts or enqueues a scripted answer. It then checks the recorded
 * request bytes, the session and the boxes shown.
 */
#include "vws_answers.h"
#include "vws_test_fixture.h"

namespace {

using SessionExchange = VwsExchangeTest;

// Builds the exact bytes expected on the wire: an XML declaration ending in CRLF, the action code
// in SCODE, the payload elements, and a closing CRLF.
QByteArray requestBody(const QByteArray& code, const QByteArray& payload)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<XREQUEST><XACTION><SCODE>" + code + "</SCODE></XACTION><XPAYLOAD>" + payload + "</XPAYLOAD></XREQUEST>\r\n";
}

TEST_F(SessionExchange, LogInRequestGoesOutByteForByte)
{
    // The scripted answer is used up by the next request, so the fake's own account check is
    // skipped and only the outgoing bytes matter here.
    server().enqueue(ScriptedAnswer::xml(vwsanswer::logonAccepted(QStringLiteral("T1"))));
    dm->CreateLoginRequest(QStringLiteral("A&B <Ж>"), QStringLiteral("p&<>ё"));
    dm->DoRequest();

    const auto sent = requests();
    ASSERT_EQ(sent.size(), 1);
    const RecordedRequest& r = sent[0];
    // "Равенск" as UTF-8: two bytes per letter, spelt out so the source's own encoding cannot hide a fault.
    const QByteArray company = "\xD0\xA0\xD0\xB0\xD0\xB2\xD0\xB5\xD0\xBD\xD1\x81\xD0\xBA";
    // Markup characters go out as entities and Cyrillic as raw UTF-8 bytes. The payload order is
    // company, user, password, then timeout.
    EXPECT_EQ(r.body, requestBody("LOG_IN", "<SCOMPANY>" + company + "</SCOMPANY>"
                                            "<SUSER>A&amp;B &lt;\xD0\x96&gt;</SUSER>"
                                            "<SPASSWORD>p&amp;&lt;&gt;\xD1\x91</SPASSWORD>"
                                            "<NTIMEOUT>2</NTIMEOUT>"));

    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_EQ(r.target, QByteArray("/vws/process"));
    EXPECT_EQ(r.header("Content-Type"), QByteArray("application/xml"));
    EXPECT_EQ(r.header("Accept"), QByteArray("application/xml"));
    EXPECT_EQ(r.header("Accept-Charset"), QByteArray("UTF-8, *;q=0.8"));
    EXPECT_EQ(r.header("Content-Length").toLongLong(), r.body.size());
    EXPECT_FALSE(r.header("User-Agent").isEmpty());
    // Credentials travel only in the body. No Authorization header is sent, and no Expect header
    // either.
    EXPECT_FALSE(r.hasHeader("Authorization"));
    EXPECT_FALSE(r.hasHeader("Expect"));
}

TEST_F(SessionExchange, ServiceReceivesExactlyTheTypedCredentials)
{
    // Nothing is enqueued, so the fake checks the credentials itself. They match only if the
    // escaped markup is restored exactly on its side.
    server().addAccount(QStringLiteral("A&B<C>"), QStringLiteral("p&ss<Пароль>"));
    dm->CreateLoginRequest(QStringLiteral("A&B<C>"), QStringLiteral("p&ss<Пароль>"));
    dm->DoRequest();
    dm->ProcessLogonResponse();
    EXPECT_FALSE(dm->SESSION_ID.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SessionExchange, LogOnAndOffAgainstTheService)
{
    dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    dm->DoRequest();
    dm->ProcessLogonResponse();
    ASSERT_FALSE(dm->SESSION_ID.isEmpty());
    // The fake tracks the sessions it has opened, so this confirms that the token the client kept
    // is the one it issued.
    EXPECT_EQ(server().openSessions(), QSet<QString>{dm->SESSION_ID});

    dm->CreateLogoutRequest();
    dm->DoRequest();
    dm->ProcessLogoutResponse();
    EXPECT_TRUE(dm->SESSION_ID.isEmpty());
    EXPECT_TRUE(server().openSessions().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());

    const auto sent = requests();
    ASSERT_EQ(sent.size(), 2);
    for (const RecordedRequest& r : sent)
        EXPECT_EQ(r.body.count("<?xml"), 1) << "one body per exchange:\n" << r.body.toStdString();
    EXPECT_TRUE(sent[1].body.contains("<SCODE>LOG_OUT</SCODE>"));
}

TEST_F(SessionExchange, LogOutCarriesTheTokenAsReceived)
{
    // A token with markup and Cyrillic in it, as the service might make one.
    server().enqueue(ScriptedAnswer::xml(vwsanswer::logonAccepted(QStringLiteral(" t&<Ж>1 "))));
    server().enqueue(ScriptedAnswer::xml(vwsanswer::ok()));
    dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
    dm->DoRequest();
    dm->ProcessLogonResponse();
    // The token is kept exactly as received, outer blanks included. It is escaped again only when
    // it is written into the logout request.
    EXPECT_EQ(dm->SESSION_ID, QStringLiteral(" t&<Ж>1 "));

    dm->CreateLogoutRequest();
    dm->DoRequest();
    dm->ProcessLogoutResponse();
    EXPECT_EQ(requests().at(1).body, requestBody("LOG_OUT", "<SSESSION> t&amp;&lt;\xD0\x96&gt;1 </SSESSION>"));
}

TEST_F(SessionExchange, RefusedLogOnShowsTheCutMessageAndKeepsNoSession)
{
    struct Case {
        const char* what;
        QByteArray answer;
        QString shown;
    };
    // The first case enqueues nothing, so the fake refuses the wrong password itself. The other
    // cases script a state that is not exactly "OK" (lower case, padded, or empty). Each is
    // treated as a refusal, and its message is cut by OraMessage before it is shown.
    const Case cases[] = {
        {"the service's own refusal", {}, QStringLiteral("invalid username/password; logon denied")},
        {"state in lower case", vwsanswer::refused(QStringLiteral("ORA-20009: Нет"), QStringLiteral("ok")),
         QStringLiteral("Нет")},
        {"state with a blank", vwsanswer::refused(QStringLiteral("Занято"), QStringLiteral(" OK")), QStringLiteral("Занято")},
        {"empty state", vwsanswer::refused(QStringLiteral("ORA-1: a\nb"), QString()), QStringLiteral("a\nb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes are cleared for each case, so the size check counts only this case's message.
        boxes.shown.clear();
        if (!c.answer.isEmpty())
            server().enqueue(ScriptedAnswer::xml(c.answer));
        dm->CreateLoginRequest(QString::fromLatin1(kUser), QStringLiteral("wrong"));
        dm->DoRequest();
        dm->ProcessLogonResponse();
        EXPECT_TRUE(dm->SESSION_ID.isEmpty());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].icon, ModalBoxes::Icon::Error);
        EXPECT_EQ(boxes.shown[0].text, c.shown);
    }
}

TEST_F(SessionExchange, RefusedLogOffStillEndsTheSession)
{
    // The fake never issued this session, so it refuses the logout.
    dm->SESSION_ID = QStringLiteral("GONE");
    dm->CreateLogoutRequest();
    dm->DoRequest();  // the service knows no such session and refuses
    dm->ProcessLogoutResponse();
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Сеанс не найден")});
    // The session is dropped even though the logout was refused, after the refusal message has
    // been shown.
    EXPECT_TRUE(dm->SESSION_ID.isEmpty());
}

TEST_F(SessionExchange, AcceptedLogOnWithAnEmptyTokenIsNoSession)
{
    server().enqueue(ScriptedAnswer::xml(vwsanswer::logonAccepted(QString())));
    dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
    dm->DoRequest();
    dm->ProcessLogonResponse();
    EXPECT_TRUE(dm->SESSION_ID.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SessionExchange, AnswerLackingWhatTheProcessorNeedsIsAReadingError)
{
    struct Case {
        const char* what;
        QByteArray answer;
        const char* named;  // the element the error must name
    };
    // Each answer lacks or misshapes one element the processor reads. An element that holds child
    // elements counts as unreadable, just like a missing one.
    const Case cases[] = {
        {"no XPAYLOAD", "<R><SSTATE>OK</SSTATE></R>", "XPAYLOAD"},
        {"no SSTATE", "<R><XPAYLOAD><SSESSION>T</SSESSION></XPAYLOAD></R>", "SSTATE"},
        {"accepted without SSESSION", "<R><SSTATE>OK</SSTATE><XPAYLOAD/></R>", "SSESSION"},
        {"refused without SMESSAGE", "<R><SSTATE>ERROR</SSTATE><XPAYLOAD/></R>", "SMESSAGE"},
        {"SSESSION holding elements", "<R><SSTATE>OK</SSTATE><XPAYLOAD><SSESSION><A/></SSESSION></XPAYLOAD></R>", "SSESSION"},
        {"SSTATE holding elements", "<R><SSTATE><OK/></SSTATE><XPAYLOAD/></R>", "SSTATE"},
    };
    for (bool logout : {false, true}) {
        for (const Case& c : cases) {
            if (logout && QByteArray(c.named) == "SSESSION")
                continue;  // LOG_OUT's answer carries no session
            SCOPED_TRACE(std::string(logout ? "LOG_OUT: " : "LOG_IN: ") + c.what);
            // The session is set before every case, so each reading error can be shown to leave it
            // untouched.
            dm->SESSION_ID = QStringLiteral("KEEP");
            server().enqueue(ScriptedAnswer::xml(c.answer));
            logout ? dm->CreateLogoutRequest() : dm->CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P"));
            dm->DoRequest();
            const QString err =
                errorOf([&] { logout ? dm->ProcessLogoutResponse() : dm->ProcessLogonResponse(); });
            EXPECT_TRUE(err.contains(QString::fromLatin1(c.named))) << err.toStdString();
            EXPECT_EQ(dm->SESSION_ID, QStringLiteral("KEEP"));
            EXPECT_TRUE(boxes.shown.isEmpty());
        }
    }
}

TEST_F(SessionExchange, ClosingWithASessionSendsLogOutAndExaminesNothing)
{
    // With an empty SESSION_ID, nothing is sent at all.
    dm->SendLogoutOnClose();
    EXPECT_TRUE(requests().isEmpty()) << "no session, nothing sent";

    dm->SESSION_ID = QStringLiteral("S-77");
    server().enqueue(ScriptedAnswer::xml(vwsanswer::refused(QStringLiteral("ORA-20003: Сеанс не найден"))));
    dm->SendLogoutOnClose();
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].body, requestBody("LOG_OUT", "<SSESSION>S-77</SSESSION>"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << "the refusal is never shown";
    // The session id stays as it was, because the answer to this logout is never read.
    EXPECT_EQ(dm->SESSION_ID, QStringLiteral("S-77"));
}

}  // namespace
