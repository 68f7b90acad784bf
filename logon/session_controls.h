#pragma once

#include "common/main_controls.h"
#include "logon/logon_prompt.h"
#include "logon/session_service.h"

#include <functional>

// The main window's session controls: the logon and logoff buttons, the status label and, as
// far as the session decides them, the refresh and transfer buttons and the contracts grid.
class SessionControls {
public:
    SessionControls(MainControls& controls, SessionService& session, LogonPrompt& prompt,
                    std::function<void()> emptyContractsGrid);

    // Sets the controls from the session.
    void VelmarAuthEvent();

    // Shows the logon dialog, then sets the controls whatever the dialog's result.
    void VelmarLogonBtnClick();

    // LOG_OUT, then sets the controls. A failed exchange is thrown and leaves everything as it was.
    void VelmarLogoffBtnClick();

private:
    MainControls& controls_;
    SessionService& session_;
    LogonPrompt& prompt_;
    std::function<void()> emptyContractsGrid_;
};
