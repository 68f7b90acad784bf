/*
 * Resolves the supplier and customer organisations with their accounts, the protocol reason and
 * the budget of the year that a contract's agreement row needs, each by a look-up on the one
 * dictionary query passed in. The supplier and customer look-ups report a status, and failOnStatus
 * turns it into that party's own failure code, which ends resolveParties at the first failure. The
 * later look-ups each set their SQL and parameter and then open, so every step reuses the same
 * query.
 */
#include "import/contract_parties.h"

#include "import/import_log.h"
#include "import/contract_reader.h"
#include "zorvdb/query.h"
#include "common/win1251.h"

using namespace zorvdb;

namespace {

// "ИНН <inn>[ КПП <kpp>] <account label> <account>": what a log entry names when an
// organisation is not found, or found more than once.
QString partyDetail(const ElementValue& inn, const ElementValue& kpp, const QString& accountLabel,
                    const ElementValue& account)
{
    QString d = QStringLiteral("ИНН ") + inn.value_or(QString());
    if (kpp)
        d += QStringLiteral(" КПП ") + *kpp;
    return d + accountLabel + account.value_or(QString());
}

struct StatusCodes {
    int noInn, noAccount, none, several;
};

// Returns true when the status is a failure, after setting the code from `codes`. Any status other
// than the four named ones counts as several organisations. Only the none and several cases fill
// the detail, since a missing INN or account leaves nothing to name.
bool failOnStatus(int status, const StatusCodes& codes, const QString& detail, FailureState& failure)
{
    switch (status) {
    case kAgentFound:
        return false;
    case kAgentNoInn:
        failure.code = codes.noInn;
        break;
    case kAgentNoAccount:
        failure.code = codes.noAccount;
        break;
    case kAgentNone:
        failure.code = codes.none;
        failure.detail = detail;
        break;
    default:
        failure.code = codes.several;
        failure.detail = detail;
        break;
    }
    return true;
}

}  // namespace

QString protocolReasonName(const QString& point)
{
    return QStringLiteral("ст. 93 ч. 1 п. ") + point + QStringLiteral(" №44-ФЗ от 05.04.2013г.");
}

void resolveParties(Query& dict, const ContractReader& contract, int year, ContractParties& parties,
                    FailureState& failure)
{
    int status = 0;
    {
        const ElementValue inn = contract.value("SUPP_INN");
        const ElementValue kpp = contract.value("SUPP_KPP");
        const ElementValue acc = contract.value("SUPP_ACC");
        get_ib_AGENTbyINNKPPACC(dict, inn, kpp, acc, parties.supplierOrg, parties.supplierAccount, status);
        // For example, a supplier that is not found sets code 7 with a detail such as "ИНН <inn>
        // КПП <kpp> р/счет <acc>"; the KPP part is dropped when it is empty.
        if (failOnStatus(status, {4, 5, 7, 8}, partyDetail(inn, kpp, QStringLiteral(" р/счет "), acc), failure))
            return;
    }
    {
        const ElementValue inn = contract.value("CUST_INN");
        const ElementValue kpp = contract.value("CUST_KPP");
        const ElementValue acc = contract.value("CUST_ACC");
        get_ib_AGENTbyINNKPPFACIAL(dict, inn, kpp, acc, parties.customerOrg, parties.customerAccount, status);
        // Customer codes: no INN 9, no account 20, none 10, several 11.
        if (failOnStatus(status, {9, 20, 10, 11}, partyDetail(inn, kpp, QStringLiteral(" л/счет "), acc), failure))
            return;
    }

    // A reason that is not found is no failure: the agreement is written without it. A name the
    // code page cannot hold names no row.
    parties.protocolReason.reset();
    if (const ElementValue point = contract.value("EXCOREASON"); point && fitsWin1251(protocolReasonName(*point))) {
        dict.setSql(QStringLiteral("select ID from PROTOCOLREASON where NAME = :val"));
        dict.setParam(QStringLiteral("val"), protocolReasonName(*point));
        dict.openLookup();
        qint64 id = 0;
        if (singleRowId(dict, QStringLiteral("ID"), id))
            parties.protocolReason = id;
    }

    dict.setSql(QStringLiteral("select ID from BUDGETS_S where AYEAR = :y and CURRENTBUDGET = 1"));
    dict.setParam(QStringLiteral("y"), qint64(year));
    dict.openLookup();
    // When singleRowId yields no ID, code 12 is set; this is the last step, so it needs no return.
    if (!singleRowId(dict, QStringLiteral("ID"), parties.budgetId))
        failure.code = 12;
}
