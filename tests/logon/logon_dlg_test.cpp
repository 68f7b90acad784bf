/*
 * Tests the logon dialog against a scripted session and scripted message boxes, over a temporary
 * settings file. Empty fields are painted yellow, and OK is enabled only while both fields are
 * filled. The dialog opens with the credentials stored earlier. On OK it logs on through the
 * session and stays open after a refusal or a transport failure. Only once a logon is accepted
 * does it store the fields the user changed. The keyboard tests run the dialog modally through
 * runLogonDialog and feed keys from a zero-delay timer.
 */
#include "logon/logon_dlg.h"
#include "scripted_boxes.h"
#include "scripted_session.h"
#include "temp_settings.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

// Lets googletest print a QColor as its #rrggbb name in failure messages; it sits outside the
// anonymous namespace, beside QColor, so argument-dependent lookup finds it.
void PrintTo(const QColor& colour, std::ostream* os)
{
    *os << colour.name().toStdString();
}

namespace {

// The background of a field that is still empty.
const QColor yellow(255, 255, 0);

QColor systemWindowColour(const QLineEdit* box)
{
    // What a filled field falls back to: the application palette's Base role for this kind of box.
    return QApplication::palette(box).color(QPalette::Base);
}

// The colour the box is actually painted with, away from its frame and its text.
QColor paintedBackground(QLineEdit* box)
{
    // Grabbing checks the colour that is actually painted, not only what the palette says.
    const QImage image = box->grab().toImage();
    return image.pixelColor(image.width() - 6, image.height() / 2);
}

class LogonDialog : public TempSettings {
protected:
    // The password goes in already scrambled, as an earlier run would have saved it.
    void storeCredentials(const QString& user, const QString& scrambledPass)
    {
        store(QStringLiteral("Username"), user);
        store(QStringLiteral("Password"), scrambledPass);
    }

    ScriptedSession session;
    ScriptedBoxes boxes;
};

TEST_F(LogonDialog, EmptyFieldsAreYellowAndOkNeedsBothFilled)
{
    TLogonDlg dlg(session, boxes);
    dlg.show();
    EXPECT_EQ(dlg.UserEdit->palette().color(QPalette::Base), yellow);
    EXPECT_EQ(paintedBackground(dlg.UserEdit), yellow);
    EXPECT_EQ(paintedBackground(dlg.Password), yellow);
    EXPECT_FALSE(dlg.OKBtn->isEnabled());

    QTest::keyClicks(dlg.UserEdit, QStringLiteral("ivanov ß"));
    // Typed text is upper-cased as it arrives, and ß becomes the two letters SS.
    EXPECT_EQ(dlg.UserEdit->text(), QStringLiteral("IVANOV SS"));
    EXPECT_EQ(paintedBackground(dlg.UserEdit), systemWindowColour(dlg.UserEdit));
    EXPECT_EQ(paintedBackground(dlg.Password), yellow);
    EXPECT_FALSE(dlg.OKBtn->isEnabled());

    QTest::keyClicks(dlg.Password, QStringLiteral("pw"));
    EXPECT_EQ(dlg.Password->displayText(), QStringLiteral("**"));
    EXPECT_EQ(paintedBackground(dlg.Password), systemWindowColour(dlg.Password));
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    // Typing marks both fields as changed, which decides what is stored after an accepted logon.
    EXPECT_EQ(dlg.changedFlags().user, 1);
    EXPECT_EQ(dlg.changedFlags().password, 1);

    dlg.UserEdit->selectAll();
    QTest::keyClick(dlg.UserEdit, Qt::Key_Backspace);
    EXPECT_EQ(paintedBackground(dlg.UserEdit), yellow);
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
}

TEST_F(LogonDialog, StartsWithTheStoredCredentials)
{
    storeCredentials(QStringLiteral("PETROV"), QStringLiteral("xY1cfi2Zz"));
    TLogonDlg stored(session, boxes);
    EXPECT_EQ(stored.UserEdit->text(), QStringLiteral("PETROV"));
    // 'xY1cfi2Zz' loses its three-character wrap at each end, and 'cfi' shifts back by 2, 4 and 6
    // to 'abc'.
    EXPECT_EQ(stored.Password->text(), QStringLiteral("abc"));
    EXPECT_EQ(stored.Password->palette().color(QPalette::Base), systemWindowColour(stored.Password));
    EXPECT_TRUE(stored.OKBtn->isEnabled());
    EXPECT_EQ(stored.changedFlags().user, 0);
    EXPECT_EQ(stored.changedFlags().password, 0);

    storeCredentials(QStringLiteral("PETROV"), QStringLiteral("aA0Aa"));  // too short to hold a password
    TLogonDlg shortPass(session, boxes);
    EXPECT_EQ(shortPass.Password->text(), QString());
    EXPECT_EQ(shortPass.Password->palette().color(QPalette::Base), yellow);
    EXPECT_FALSE(shortPass.OKBtn->isEnabled());
}

TEST_F(LogonDialog, OkClosesOnlyOnAnAcceptedLogonAndThenStoresTheChanges)
{
    storeCredentials(QStringLiteral("PETROV"), QStringLiteral("xY1cfi2Zz"));
    TLogonDlg dlg(session, boxes);
    dlg.show();
    // Moves the cursor to the end without selecting, so the typed 'd' is appended and the password
    // becomes 'abcd'.
    dlg.Password->end(false);
    QTest::keyClicks(dlg.Password, QStringLiteral("d"));
    session.script({ScriptedSession::Refuse, ScriptedSession::TransportFailure, ScriptedSession::Accept});

    // The refusal and the transport failure both leave the dialog open. Only the failure's text
    // reaches a message box, and nothing is stored yet.
    dlg.OKBtn->click();
    dlg.OKBtn->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("REST request failed: Couldn't connect to server")});
    EXPECT_EQ(stored(QStringLiteral("Password")).toString(), QStringLiteral("xY1cfi2Zz"));
    EXPECT_EQ(dlg.Password->text(), QStringLiteral("abcd"));

    dlg.OKBtn->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Stored only after the accepted logon. Every draw here comes out as zero, giving the aA0 and
    // 0Aa wrap around 'abcd' shifted by 2, 4, 6 and 8, which is 'cfil'.
    EXPECT_EQ(stored(QStringLiteral("Password")).toString(), QStringLiteral("aA0cfil0Aa"));
    ASSERT_EQ(session.sent.size(), 3);
    // Every click reached the session, and the last one carried the edited password.
    EXPECT_EQ(session.sent.last().user, QStringLiteral("PETROV"));
    EXPECT_EQ(session.sent.last().pass, QStringLiteral("abcd"));
    EXPECT_EQ(dlg.logonUserName(), QStringLiteral("PETROV"));
}

TEST_F(LogonDialog, UntouchedCredentialsAreNotStoredAgain)
{
    storeCredentials(QStringLiteral("PETROV"), QStringLiteral("xY1cfi2Zz"));
    TLogonDlg dlg(session, boxes);
    store(QStringLiteral("Username"), QStringLiteral("MARK"));  // would be overwritten by a save
    session.script({ScriptedSession::Accept});

    dlg.show();
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Nothing was typed, so the accepted logon stores nothing and the marker survives.
    EXPECT_EQ(stored(QStringLiteral("Username")).toString(), QStringLiteral("MARK"));
}

TEST_F(LogonDialog, EscapeCancelsAndEnterLogsOnOnlyWhenOkIsEnabled)
{
    TLogonDlg dlg(session, boxes);
    // runLogonDialog returns only when the dialog closes, so the keys are queued to run inside its
    // event loop.
    QTimer::singleShot(0, [&] {
        QTest::keyClick(dlg.UserEdit, Qt::Key_Return);  // OK disabled: nothing happens
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(dlg.UserEdit, Qt::Key_Escape);
    });
    dlg.runLogonDialog();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(session.sent.isEmpty());

    dlg.UserEdit->setText(QStringLiteral("ivanov"));
    dlg.Password->setText(QStringLiteral("pw"));
    session.script({ScriptedSession::Accept});
    QTimer::singleShot(0, [&] { QTest::keyClick(dlg.Password, Qt::Key_Return); });
    dlg.runLogonDialog();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(session.sent.size(), 1);
    // The name was set in lower case and is sent upper-cased.
    EXPECT_EQ(session.sent.first().user, QStringLiteral("IVANOV"));
}

TEST_F(LogonDialog, KeysOnEachFocusedControl)
{
    // (controls focused in turn, key) -> how the dialog closed and whether LOG_IN went out.
    // A focused button takes Enter and Space itself; elsewhere Enter means OK.
    enum Closed { Accepted, Rejected, StillOpen };
    struct Case {
        QList<const char*> focus;
        int key;
        Closed closed;
        bool logInSent;
    };
    const Case cases[] = {
        {{"UserEdit"}, Qt::Key_Return, Accepted, true},
        {{"Password"}, Qt::Key_Enter, Accepted, true},
        {{"OKBtn"}, Qt::Key_Return, Accepted, true},
        {{"OKBtn"}, Qt::Key_Space, Accepted, true},
        {{"CancelBtn"}, Qt::Key_Return, Rejected, false},
        {{"CancelBtn"}, Qt::Key_Enter, Rejected, false},
        {{"CancelBtn"}, Qt::Key_Space, Rejected, false},
        {{"CancelBtn", "Password"}, Qt::Key_Return, Accepted, true},  // OK is the default again
        {{"Password"}, Qt::Key_Escape, Rejected, false},
        {{"OKBtn"}, Qt::Key_Escape, Rejected, false},
    };

    TLogonDlg dlg(session, boxes);
    dlg.UserEdit->setText(QStringLiteral("ivanov"));
    dlg.Password->setText(QStringLiteral("pw"));
    for (const Case& c : cases) {
        QStringList names;
        for (const char* name : c.focus)
            names << QString::fromLatin1(name);
        SCOPED_TRACE(names.join(QStringLiteral(", ")).toStdString() + " / key " + std::to_string(c.key));
        // The same dialog is reused, so each case starts with an empty record and one accepting
        // answer.
        session.sent.clear();
        session.script({ScriptedSession::Accept});
        QTimer::singleShot(0, [&] {
            // Whatever happens, the dialog is closed at the end: a failed step must not hang the test.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
            QWidget* focused = nullptr;
            for (const QString& name : names) {
                focused = dlg.findChild<QWidget*>(name);
                if (focused)
                    focused->setFocus(Qt::TabFocusReason);
                // Lets each focus change settle before the next one, so moving from Cancel to
                // Password makes OK the default again.
                QApplication::processEvents();
            }
            EXPECT_EQ(QApplication::focusWidget(), focused);
            if (focused)
                QTest::keyClick(focused, Qt::Key(c.key));
            if (dlg.isVisible())
                dlg.done(-1);  // the key did not close it
        });
        dlg.runLogonDialog();
        // QDialog::Accepted is 1 and Rejected is 0; the -1 set above means the key left the dialog
        // open.
        const Closed closed = dlg.result() == QDialog::Accepted   ? Accepted
                              : dlg.result() == QDialog::Rejected ? Rejected
                                                                  : StillOpen;
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(session.sent.size(), c.logInSent ? 1 : 0);
    }
}

TEST_F(LogonDialog, EnteringAFieldLeavesItsTextUnselected)
{
    storeCredentials(QStringLiteral("PETROV"), QStringLiteral("xY1cfi2Zz"));
    TLogonDlg dlg(session, boxes);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.UserEdit->setFocus();
    // By default QLineEdit selects all its text when entered by Tab or Backtab; here the text must
    // stay unselected both ways.
    QTest::keyClick(&dlg, Qt::Key_Tab);
    ASSERT_TRUE(dlg.Password->hasFocus());
    EXPECT_FALSE(dlg.Password->hasSelectedText());
    QTest::keyClick(&dlg, Qt::Key_Backtab);
    ASSERT_TRUE(dlg.UserEdit->hasFocus());
    EXPECT_FALSE(dlg.UserEdit->hasSelectedText());
}

}  // namespace

