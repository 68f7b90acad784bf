#include "import/customer_lock.h"

#include "import/already_in_zorv.h"
#include "import/contract_reader.h"
#include "common/conversions.h"
#include "zorvdb/query.h"
#include "common/win1251.h"

#include <exception>

using namespace zorvdb;

namespace {

// Wide enough for any number a contract can carry: a parameter compared with the column itself
// would be refused when longer than the column, before the insert could report it.
constexpr int kNumberWidth = 8191;

}  // namespace

std::optional<ContractPresence::Found> lockCustomerAndFindAgreement(Query& query, qint64 customerOrg,
                                                                   pugi::xml_node contract, bool look)
{
    std::optional<ContractKey> key;
    qint64 customerInn = 0;
    if (look) {
        key = contractKeyOf(contract);
        try {
            customerInn = decimalInt64(ContractReader(contract).text("CUST_INN"));
        } catch (const std::exception&) {
            key.reset();
        }
        if (key && (!fitsWin1251(key->number) || toWin1251(key->number).size() > kNumberWidth))
            key.reset();
    }

    query.setSql({QStringLiteral("select O.ID,"),
                  QStringLiteral("       (select first 1 A.ID from AGREEMENTS A"),
                  QStringLiteral("         where A.CLIENT_INN = :cust_inn and A.EXECUTER_INN = :supp_inn"),
                  QStringLiteral("           and A.AGREEMENTDATE = :docdate and A.ISDELETED = 0"),
                  QStringLiteral("           and trim(A.DOCNUMBER) = cast(:docnum as varchar(%1))").arg(kNumberWidth),
                  QStringLiteral("         order by A.ID)"),
                  QStringLiteral("  from ORGANIZATIONS O"),
                  QStringLiteral(" where O.ID = :customer"),
                  QStringLiteral("  with lock")});
    query.setParam(QStringLiteral("customer"), customerOrg);
    // A null compares with nothing: without a key the statement only locks.
    query.setParam(QStringLiteral("cust_inn"), key ? Value(customerInn) : Value());
    query.setParam(QStringLiteral("supp_inn"), key ? Value(key->supplierInn) : Value());
    query.setParam(QStringLiteral("docdate"), key ? Value(qint64(key->date)) : Value());
    query.setParam(QStringLiteral("docnum"), key ? Value(key->number) : Value());
    query.open();
    const Value agreementId = query.eof() ? Value() : query.fieldAt(1);
    query.close();
    if (agreementId.isNull())
        return std::nullopt;

    // Only when another program has written the contract meanwhile: what the row's mark shows.
    query.setSql(QStringLiteral("select A.INNERNUMBER, A.SUMMA from AGREEMENTS A where A.ID = :id"));
    query.setParam(QStringLiteral("id"), agreementId);
    query.open();
    ContractPresence::Found found{agreementId.toInt64(), 0, 0.0};
    if (!query.eof())
        found = {agreementId.toInt64(), query.fieldAt(0).toInt64(), query.fieldAt(1).toDouble()};
    query.close();
    return found;
}
