/*
 * Runs the program's identifier look-ups on the dictionary query: generator draws, organisation
 * and account matching by INN, KPP and account, personal-account checks and look-ups by CODE. Each
 * builds its statement with setSql and binds named parameters with setParam. It then either opens
 * it with open() to read one value, or with openLookup() followed by rowCount() and field() to
 * examine the matching rows. Inputs that are empty, or that WIN1251 cannot hold, are answered with
 * a status and no query.
 */
#include "zorvdb/lookups.h"

#include "common/app_error.h"
#include "zorvdb/query.h"
#include "common/win1251.h"

namespace zorvdb {

namespace {

qint32 drawFrom(Query& dict, const QString& statement)
{
    dict.setSql(statement);
    dict.open();
    // The column is read by the alias "id" that every generator statement gives.
    const qint64 v = dict.field(QStringLiteral("ID")).toInt64();
    // Beyond the 32-bit range only the low 32 bits are kept, as the program always has.
    return qint32(quint32(quint64(v) & 0xFFFFFFFFu));
}

// The two organisation look-ups differ only in the account table, the KPP line and the way the
// account is bound.
void agentLookup(Query& dict, const ElementValue& inn, const ElementValue& kpp, const ElementValue& account,
                 bool facial, Reference& agn_ref, Reference& acc_ref, int& status)
{
    status = kAgentFound;
    // Cleared first, so on any early return the dictionary query holds no statement from an
    // earlier look-up.
    dict.sqlClear();
    // The checks run in order: a missing INN is reported before a missing account, and both before
    // the WIN1251 check.
    if (!inn) {
        status = kAgentNoInn;
        return;
    }
    if (!account) {
        status = kAgentNoAccount;
        return;
    }
    // KPP is optional and is checked only when given.
    if (!fitsWin1251(*inn) || (kpp && !fitsWin1251(*kpp)) || !fitsWin1251(*account)) {
        status = kAgentNone;
        return;
    }
    QStringList lines{QStringLiteral("select T.id org_id, A.id acc_id"), QStringLiteral(" from organizations T")};
    lines << (facial ? QStringLiteral(" left outer join facialacc_cls A on A.org_ref = T.ID")
                     : QStringLiteral(" left outer join org_accounts A on A.org_ref = T.ID"));
    lines << QStringLiteral(" where T.inn = :inn");
    // Without a KPP, only organisations with an empty INN20 match. In SQL dialect 1, which the
    // connection uses, the double-quoted "" is an empty string literal.
    if (kpp)
        lines << QStringLiteral(" and T.INN20 = :kpp");
    else if (facial)
        lines << QStringLiteral(" and T.INN20 =\"\"");  // no blank: the customer line has always read so
    else
        lines << QStringLiteral(" and T.INN20 = \"\"");
    // A customer's personal account is matched by its ID. A supplier's settlement account is
    // matched by its text, among open accounts only (closed = 0).
    if (facial)
        lines << QStringLiteral(" and A.ID = :facial");
    else
        lines << QStringLiteral(" and A.acc = :acc") << QStringLiteral(" and A.closed = 0");
    dict.setSql(lines);
    dict.setParam(QStringLiteral("inn"), *inn);
    if (kpp)
        dict.setParam(QStringLiteral("kpp"), *kpp);
    if (facial)
        dict.setParam(QStringLiteral("facial"), qint64(decimalInt32(*account, QStringLiteral("лицевой счет"))));
    else
        dict.setParam(QStringLiteral("acc"), *account);
    dict.openLookup();
    const int rows = dict.rowCount();
    // With no row or several rows, agn_ref and acc_ref keep their values. Exactly one row sets
    // both, and status stays kAgentFound.
    if (rows == 0) {
        status = kAgentNone;
    } else if (rows > 1) {
        status = kAgentSeveral;
    } else {
        agn_ref = dict.field(QStringLiteral("org_id")).toInt64();
        acc_ref = dict.field(QStringLiteral("acc_id")).toInt64();
    }
}

}  // namespace

qint32 gen_ib_id(Query& dict)
{
    return drawFrom(dict, QStringLiteral("select gen_id(g_Shared,1) id from RDB$DATABASE"));
}

qint32 gen_ib_cntr_id(Query& dict)
{
    return drawFrom(dict, QStringLiteral("select gen_id(g_agreementnumber,1) id from RDB$DATABASE"));
}

qint32 gen_ib_promise_id(Query& dict)
{
    return drawFrom(dict, QStringLiteral("select gen_id(g_budgetpromisenumber,1) id from RDB$DATABASE"));
}

void get_ib_AGENTbyINNKPPACC(Query& dict, const ElementValue& inn, const ElementValue& kpp,
                             const ElementValue& acc, Reference& agn_ref, Reference& acc_ref, int& status)
{
    agentLookup(dict, inn, kpp, acc, false, agn_ref, acc_ref, status);
}

void get_ib_AGENTbyINNKPPFACIAL(Query& dict, const ElementValue& inn, const ElementValue& kpp,
                                const ElementValue& facial, Reference& agn_ref, Reference& acc_ref,
                                int& status)
{
    agentLookup(dict, inn, kpp, facial, true, agn_ref, acc_ref, status);
}

void get_ib_AGENTFACIAL(Query& dict, const Reference& agn_ref, const ElementValue& facial,
                        const Converted<CodeKey>& key, Reference& ls_ref, int& status)
{
    status = kFacialFound;
    dict.sqlClear();
    if (!facial) {
        status = kFacialEmpty;
        return;
    }
    // The empty-account check comes first, so an empty account with an unknown organisation gives
    // kFacialEmpty rather than this error.
    if (!agn_ref)
        throw AppError(QStringLiteral("Организация-заказчик не определена: лицевой счет %1 нельзя проверить").arg(*facial));
    // get() is reached only after both earlier checks, so a conversion error surfaces after they
    // have been told.
    const CodeKey& account = key.get();
    if (!account) {
        status = kFacialNone;
        return;
    }
    dict.setSql({QStringLiteral("select A.id acc_id"), QStringLiteral(" from facialacc_cls A"),
                 QStringLiteral(" where A.org_ref = :agn"), QStringLiteral(" and A.ID = :facial")});
    dict.setParam(QStringLiteral("agn"), *agn_ref);
    dict.setParam(QStringLiteral("facial"), *account);
    dict.openLookup();
    const int rows = dict.rowCount();
    // With more than one row, status stays kFacialFound and ls_ref is left as it was.
    if (rows == 0)
        status = kFacialNone;
    else if (rows == 1)
        ls_ref = dict.field(QStringLiteral("acc_id")).toInt64();
}

void openCodeLookup(Query& dict, const char* table, const Value& code)
{
    // Only the code is bound. The table name is part of the statement text, so each table gives a
    // different text.
    dict.setSql(QStringLiteral("select ID from %1 where CODE = :code").arg(QLatin1String(table)));
    dict.setParam(QStringLiteral("code"), code);
    dict.openLookup();
}

bool lookUpCode(Query& dict, const char* table, const CodeKey& code, qint64& id)
{
    // A nullopt code returns false without any query, and id is untouched.
    if (!code)
        return false;
    openCodeLookup(dict, table, *code);
    return singleRowId(dict, QStringLiteral("ID"), id);
}

bool singleRowId(Query& dict, const QString& column, qint64& id)
{
    // id is written only when exactly one row is open. With none or several it keeps the caller's
    // value.
    if (dict.rowCount() != 1)
        return false;
    id = dict.field(column).toInt64();
    return true;
}

}  // namespace zorvdb
