#pragma once

#include "contract_source.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

// What the fake service answers when no test has scripted the answer: LOG_IN against its
// accounts, LOG_OUT and EXEC_STORED against the sessions it opened, everything else refused in
// the service's own way ("ORA-" messages). Not thread-safe: the server serialises calls.
class VwsProtocol {
public:
    static constexpr const char* kCompany = "Равенск";
    static constexpr const char* kContractsProcedure = "PR_VWS_CNTR4ZORV";

    void addAccount(const QString& user, const QString& password) { accounts_.insert(user, password); }
    ContractSource& contracts() { return contracts_; }

    // The answer's body for a request's body.
    QByteArray answer(const QByteArray& requestBody);

    QSet<QString> openSessions() const { return sessions_; }
    void forgetSessions() { sessions_.clear(); }

private:
    QString newToken();

    QHash<QString, QString> accounts_;
    QSet<QString> sessions_;
    ContractSource contracts_;
    int issued_ = 0;
};
