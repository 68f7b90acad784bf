#pragma once

#include <QString>

// The logon dialog as the session buttons see it: shown modally, and asked for the user name
// it holds (the status label names the user of the open session).
class LogonPrompt {
public:
    virtual ~LogonPrompt() = default;

    // Shows the dialog and returns when it closes, whatever its result.
    virtual void runLogonDialog() = 0;

    virtual QString logonUserName() const = 0;
};
