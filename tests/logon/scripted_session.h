#pragma once

#include "common/app_error.h"
#include "logon/session_service.h"

#include <QList>
#include <QString>

// A session whose answers are scripted: each logon is accepted, refused or fails in transport,
// in the order scripted; a logoff closes the session unless it is scripted to fail.
class ScriptedSession : public SessionService {
public:
    enum Outcome { Accept, Refuse, TransportFailure };

    struct Credentials {
        QString user;
        QString pass;
    };

    void script(std::initializer_list<Outcome> outcomes) { outcomes_.append(QList<Outcome>(outcomes)); }

    void logIn(const QString& user, const QString& pass) override
    {
        sent.append({user, pass});
        const Outcome outcome = outcomes_.isEmpty() ? Refuse : outcomes_.takeFirst();
        if (outcome == TransportFailure)
            throw AppError(QStringLiteral("REST request failed: Couldn't connect to server"));
        if (outcome == Accept)
            open = true;
    }

    void logOut() override
    {
        ++logOuts;
        if (failLogOut)
            throw AppError(QStringLiteral("HTTP/1.1 503 Service Unavailable"));
        open = false;
    }

    bool sessionOpen() const override { return open; }

    bool open = false;
    bool failLogOut = false;
    int logOuts = 0;
    QList<Credentials> sent;

private:
    QList<Outcome> outcomes_;
};
