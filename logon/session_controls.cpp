/*
 * Sets the main window's session controls from the session's state after logon, logoff or any
 * other change.
 */
#include "logon/session_controls.h"

#include <utility>

SessionControls::SessionControls(MainControls& controls, SessionService& session, LogonPrompt& prompt,
                                 std::function<void()> emptyContractsGrid)
    : controls_(controls), session_(session), prompt_(prompt), emptyContractsGrid_(std::move(emptyContractsGrid))
{
}

void SessionControls::VelmarAuthEvent()
{
    // With an open session, logoff and refresh are on and logon is off.
    if (session_.sessionOpen()) {
        controls_.velmarLogonBtnEnabled = false;
        controls_.velmarLogoffBtnEnabled = true;
        controls_.contractsUpdateBtnEnabled = true;
        controls_.velmarLogonStateCaption = QStringLiteral("ВЕЛМАР: Пользователь ") + prompt_.logonUserName();
        return;
    }
    // Logon is offered only once a customer INN is known, and contract import stays off until a
    // refresh sets it.
    controls_.velmarLogonBtnEnabled = !controls_.customerInn.isEmpty();
    controls_.velmarLogoffBtnEnabled = false;
    controls_.contractsUpdateBtnEnabled = false;
    controls_.contractImportEnabled = false;
    controls_.velmarLogonStateCaption = QStringLiteral("ВЕЛМАР: Подключение не установлено");
    // The grid is cleared only when a callback was supplied.
    if (emptyContractsGrid_)
        emptyContractsGrid_();
}

void SessionControls::VelmarLogonBtnClick()
{
    prompt_.runLogonDialog();
    // The dialog's result is not looked at, because the session alone decides the controls.
    VelmarAuthEvent();
}

void SessionControls::VelmarLogoffBtnClick()
{
    // If logOut throws, the controls are not touched, since VelmarAuthEvent is skipped.
    session_.logOut();
    VelmarAuthEvent();
}
