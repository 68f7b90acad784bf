#pragma once

#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QString>

#include <functional>

namespace bench {

// The agreements a check of contracts against ZORV is timed with: agreements 1..n of customer
// `customerInn` with supplier INN 7712345678, every other one of the first 2 * matching the own
// agreement of contract k (number ownNumber(k), ZORV date dateOf(k)); the rest carry numbers no
// contract has.
inline void fillAgreements(const QString& databaseName, int agreements, int matching, qint64 customerInn,
                           const std::function<QString(int)>& ownNumber, const std::function<int(int)>& dateOf)
{
    zorvdb::Database db;
    db.setDatabaseName(databaseName);
    db.open();
    zorvdb::Transaction tra(db);
    zorvdb::Query q(db, tra);
    q.sqlAdd(QStringLiteral("insert into AGREEMENTS (ID, INNERNUMBER, SUMMA, DOCNUMBER, AGREEMENTDATE,"));
    q.sqlAdd(QStringLiteral("  CLIENT_INN, EXECUTER_INN, ISDELETED, BUDGETREF)"));
    q.sqlAdd(QStringLiteral("values (:id, :inner, 1234.56, :num, :date, :client, 7712345678, 0, 1)"));
    for (int i = 1; i <= agreements; ++i) {
        const bool own = i <= 2 * matching && i % 2 == 0;
        const int k = own ? i / 2 : i;
        q.setParam(QStringLiteral("id"), i);
        q.setParam(QStringLiteral("inner"), i + 1000);
        q.setParam(QStringLiteral("num"), own ? ownNumber(k) : QStringLiteral("Р-%1").arg(k));
        q.setParam(QStringLiteral("date"), dateOf(k));
        q.setParam(QStringLiteral("client"), customerInn);
        q.execSQL();
    }
    tra.commit();
}

}  // namespace bench
