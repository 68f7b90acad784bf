#include "logon/logon_attempt.h"

#include "logon/auth_params.h"

bool LogOnWithCredentials(SessionService& session, const QString& user, const QString& pass,
                          ChangedFlags& changed)
{
    session.logIn(user, pass);
    if (!session.sessionOpen())
        return false;  // refused: the flags stay, so a later success still stores the edits
    if (changed.user == 1 || changed.password == 1)
        SaveAuthParams(user, pass);
    changed.reset();
    return true;
}
