// The logon dialog and the session buttons against the fake web service, through the real
// data module: what a user sees from the first logon to the next start of the program.
#include "fake_vws_test_env.h"
#include "logon/logon_dlg.h"
#include "logon/session_controls.h"
#include "scripted_boxes.h"
#include "vws/vws_client.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(LogonAgainstService, RefusedThenAcceptedLogonStoresTheCredentialsForTheNextRun)
{
    FakeVwsTestEnv env;
    env.server().addAccount(QStringLiteral("IVANOV"), QStringLiteral("Пароль&<1>"));
    ScriptedBoxes boxes;
    VwsClient module(boxes);
    DataModuleSession<VwsClient> session(module);
    TLogonDlg dlg(session, boxes);
    MainControls controls;
    controls.customerInn = QStringLiteral("7701234567");
    int gridEmptied = 0;
    SessionControls sessionControls(controls, session, dlg, [&] { ++gridEmptied; });

    bool stayedOpenAfterRefusal = false;
    QTimer::singleShot(0, [&] {
        dlg.UserEdit->setText(QStringLiteral("ivanov"));
        dlg.Password->setText(QStringLiteral("wrong"));
        dlg.OKBtn->click();
        stayedOpenAfterRefusal = dlg.isVisible();
        dlg.Password->setText(QStringLiteral("Пароль&<1>"));
        dlg.OKBtn->click();
        if (dlg.isVisible())
            dlg.reject();  // never leave the test waiting on a modal dialog
    });
    sessionControls.VelmarLogonBtnClick();

    EXPECT_TRUE(stayedOpenAfterRefusal);
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("invalid username/password; logon denied")});
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(module.SESSION_ID.isEmpty());
    EXPECT_EQ(controls.velmarLogonStateCaption, QStringLiteral("ВЕЛМАР: Пользователь IVANOV"));
    EXPECT_FALSE(controls.velmarLogonBtnEnabled);
    EXPECT_TRUE(controls.velmarLogoffBtnEnabled);

    sessionControls.VelmarLogoffBtnClick();
    EXPECT_TRUE(env.server().openSessions().isEmpty());
    EXPECT_EQ(controls.velmarLogonStateCaption, QStringLiteral("ВЕЛМАР: Подключение не установлено"));
    EXPECT_EQ(gridEmptied, 1);

    TLogonDlg nextRun(session, boxes);
    EXPECT_EQ(nextRun.UserEdit->text(), QStringLiteral("IVANOV"));
    EXPECT_EQ(nextRun.Password->text(), QStringLiteral("Пароль&<1>"));
}

}  // namespace

