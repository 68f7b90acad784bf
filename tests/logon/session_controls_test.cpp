/*
 * Tests the logon flow and the session controls against a scripted session, with the settings file
 * in a temporary folder. LogOnWithCredentials saves credentials only when ChangedFlags marks a
 * change, and only after an accepted logon. A refusal returns false and a transport failure throws
 * AppError; neither clears the flags. SessionControls sets the buttons and the caption from the
 * session's open state and the customer INN, and calls its grid-emptying callback whenever it
 * finds the session closed.
 */
#include "common/app_error.h"
#include "logon/logon_attempt.h"
#include "logon/session_controls.h"
#include "scripted_session.h"
#include "temp_settings.h"

namespace {

// Each test gets a fresh settings file through TempSettings, and a new session and new flags.
class LogonAttempt : public TempSettings {
protected:
    ScriptedSession session;
    // Left default-constructed; the first test relies on that meaning nothing is marked changed.
    ChangedFlags changed;
};

TEST_F(LogonAttempt, UntouchedCredentialsAreNotWrittenAgain)
{
    // The session uses one scripted answer per logon exchange, in order.
    session.script({ScriptedSession::Accept});
    EXPECT_TRUE(LogOnWithCredentials(session, QStringLiteral("IVANOV"), QStringLiteral("abc"), changed));
    // An accepted logon with nothing marked changed does not even create the settings file.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(LogonAttempt, ChangedCredentialsAreWrittenAfterALaterSuccessfulLogon)
{
    // Only the password is marked, yet the user name is stored as well, so any set flag saves
    // both.
    changed.password = 1;
    // Three answers for three calls: the refusal makes the call return false, the transport
    // failure makes it throw, and the third is accepted.
    session.script({ScriptedSession::Refuse, ScriptedSession::TransportFailure, ScriptedSession::Accept});

    EXPECT_FALSE(LogOnWithCredentials(session, QStringLiteral("IVANOV"), QStringLiteral("abc"), changed));
    EXPECT_THROW(LogOnWithCredentials(session, QStringLiteral("IVANOV"), QStringLiteral("abc"), changed), AppError);
    EXPECT_FALSE(QFile::exists(path()));
    // Neither failed attempt clears the flag, so the change stays pending for the next accepted
    // logon.
    EXPECT_EQ(changed.password, 1);

    EXPECT_TRUE(LogOnWithCredentials(session, QStringLiteral("IVANOV"), QStringLiteral("abc"), changed));
    EXPECT_EQ(stored(QStringLiteral("Username")).toString(), QStringLiteral("IVANOV"));
    // The password is stored scrambled, not as typed; the expected text depends on the wrap
    // characters that TempSettings fixes.
    EXPECT_EQ(stored(QStringLiteral("Password")).toString(), QStringLiteral("aA0cfi0Aa"));
    EXPECT_EQ(changed.user, 0);
    EXPECT_EQ(changed.password, 0);
    // Each of the three calls sent exactly one request, including the one that threw.
    EXPECT_EQ(session.sent.size(), 3);
}

// The dialog either logs in through the same session or is cancelled, and it counts how often it
// was shown.
class ScriptedPrompt : public LogonPrompt {
public:
    explicit ScriptedPrompt(ScriptedSession& session) : session_(session) {}
    void runLogonDialog() override
    {
        ++shown;
        if (logsOn)
            session_.logIn(userName, QStringLiteral("pw"));
    }
    QString logonUserName() const override { return userName; }

    bool logsOn = false;  // OK with an accepted logon; otherwise the user cancels
    QString userName = QStringLiteral("IVANOV");
    int shown = 0;

private:
    ScriptedSession& session_;
};

class SessionControlsTest : public ::testing::Test {
protected:
    ScriptedSession session;
    ScriptedPrompt prompt{session};
    MainControls controls;
    int gridEmptied = 0;
    // The last argument is the grid-emptying callback; counting its calls shows when
    // SessionControls clears the grid.
    SessionControls sessionControls{controls, session, prompt, [this] { ++gridEmptied; }};
};

TEST_F(SessionControlsTest, AuthEventSetsTheControlsFromTheSession)
{
    const struct {
        bool open;
        QString inn;
        bool logon, logoff, update, import;
        QString caption;
        int emptied;
    } cases[] = {
        {true, QStringLiteral("7701234567"), false, true, true, true, QStringLiteral("ВЕЛМАР: Пользователь IVANOV"), 0},
        {false, QStringLiteral("7701234567"), true, false, false, false, QStringLiteral("ВЕЛМАР: Подключение не установлено"), 1},
        {false, QString(), false, false, false, false, QStringLiteral("ВЕЛМАР: Подключение не установлено"), 1},
    };
    for (const auto& c : cases) {
        // Controls are reset each round so no case inherits the last one's state; import starts
        // out enabled to show whether the event clears it.
        controls = MainControls();
        controls.customerInn = c.inn;
        controls.contractImportEnabled = true;  // after a refresh: kept while the session lasts
        controls.velmarLogonStateCaption = QStringLiteral("old");
        session.open = c.open;
        gridEmptied = 0;

        // An open session enables logoff, update and import; a closed one enables logon only when
        // an INN is set, and empties the grid once.
        sessionControls.VelmarAuthEvent();

        SCOPED_TRACE(c.caption.toStdString() + " inn=" + c.inn.toStdString());
        EXPECT_EQ(controls.velmarLogonBtnEnabled, c.logon);
        EXPECT_EQ(controls.velmarLogoffBtnEnabled, c.logoff);
        EXPECT_EQ(controls.contractsUpdateBtnEnabled, c.update);
        EXPECT_EQ(controls.contractImportEnabled, c.import);
        EXPECT_EQ(controls.velmarLogonStateCaption, c.caption);
        EXPECT_EQ(gridEmptied, c.emptied);
    }
}

TEST_F(SessionControlsTest, LogonButtonSetsTheControlsWhateverTheDialogEndsWith)
{
    controls.customerInn = QStringLiteral("7701234567");

    // logsOn is still false, so the dialog is cancelled and the session stays closed.
    sessionControls.VelmarLogonBtnClick();  // cancelled
    EXPECT_EQ(prompt.shown, 1);
    EXPECT_TRUE(controls.velmarLogonBtnEnabled);
    EXPECT_FALSE(controls.velmarLogoffBtnEnabled);

    prompt.logsOn = true;
    // The accept answers the logIn call that the prompt makes during the dialog.
    session.script({ScriptedSession::Accept});
    sessionControls.VelmarLogonBtnClick();
    EXPECT_FALSE(controls.velmarLogonBtnEnabled);
    EXPECT_TRUE(controls.velmarLogoffBtnEnabled);
    EXPECT_TRUE(controls.contractsUpdateBtnEnabled);
    EXPECT_EQ(controls.velmarLogonStateCaption, QStringLiteral("ВЕЛМАР: Пользователь IVANOV"));
}

TEST_F(SessionControlsTest, LogoffEndsTheSessionEvenWhenRefusedButNotWhenTheExchangeFails)
{
    controls.customerInn = QStringLiteral("7701234567");
    session.open = true;
    sessionControls.VelmarAuthEvent();
    // Import is enabled after the event, as a refresh would do, so the failed logoff can be seen
    // to leave it alone.
    controls.contractImportEnabled = true;

    session.failLogOut = true;
    // A failing exchange throws before any control changes: the session stays open and the grid is
    // kept.
    EXPECT_THROW(sessionControls.VelmarLogoffBtnClick(), AppError);
    EXPECT_TRUE(session.open);
    EXPECT_TRUE(controls.velmarLogoffBtnEnabled);
    EXPECT_TRUE(controls.contractImportEnabled);
    EXPECT_EQ(gridEmptied, 0);

    session.failLogOut = false;  // answered: a refusal closes the session as well
    sessionControls.VelmarLogoffBtnClick();
    // Both clicks reached the session's logOut, the failed one included.
    EXPECT_EQ(session.logOuts, 2);
    EXPECT_TRUE(controls.velmarLogonBtnEnabled);
    EXPECT_FALSE(controls.velmarLogoffBtnEnabled);
    EXPECT_FALSE(controls.contractsUpdateBtnEnabled);
    EXPECT_FALSE(controls.contractImportEnabled);
    EXPECT_EQ(controls.velmarLogonStateCaption, QStringLiteral("ВЕЛМАР: Подключение не установлено"));
    EXPECT_EQ(gridEmptied, 1);
}

}  // namespace
