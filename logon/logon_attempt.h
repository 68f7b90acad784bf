#pragma once

#include "logon/session_service.h"

#include <QString>

// Whether each field of the logon dialog was edited since the credentials were loaded or since
// the last successful logon (1) or not (0).
struct ChangedFlags {
    int user = 0;
    int password = 0;

    void reset() { user = password = 0; }
};

// What OK of the logon dialog does: LOG_IN with the typed credentials; when a session opened,
// the credentials are stored if either field was changed, and the flags are reset.
// Returns whether a session opened. Failures of the exchange are thrown and change nothing here.
bool LogOnWithCredentials(SessionService& session, const QString& user, const QString& pass,
                          ChangedFlags& changed);
