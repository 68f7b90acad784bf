#include "import/already_in_zorv.h"

#include "import/contract_reader.h"
#include "zorvdb/conversions.h"

#include <algorithm>
#include <exception>

using namespace zorvdb;

namespace {

// Numbers are compared without the blanks a hand-typed agreement may carry at either end.
QString matchText(const QString& number, int date, qint64 supplierInn)
{
    return number.trimmed() + QChar(0x1F) + QString::number(date) + QChar(0x1F) + QString::number(supplierInn);
}

}  // namespace

QHash<QString, ContractKey> contractKeys(pugi::xml_node contractList)
{
    QHash<QString, ContractKey> keys;
    for (pugi::xml_node element : contractList.children()) {
        const pugi::xml_attribute id = element.attribute("ID");
        if (!id)
            continue;
        try {
            const ContractReader contract(element);
            ContractKey key;
            key.number = contract.text("DOC_NUMBER");
            key.date = get_zorv_date(contract.value("DOC_DATE"));
            key.supplierInn = decimalInt64(contract.text("SUPP_INN"));
            keys.insert(QString::fromUtf8(id.value()), key);
        } catch (const std::exception&) {
            // The transfer reports what is wrong with such a contract; here it simply has no key.
        }
    }
    return keys;
}

AlreadyInZorvCheck::AlreadyInZorvCheck() = default;

template <typename Work>
bool AlreadyInZorvCheck::run(const QString& databaseName, bool fresh, Work&& work) noexcept
{
    // A kept connection may have been dropped by the server meanwhile: then one retry on a new
    // one. A connection that has just failed to open is not tried a second time.
    const bool kept = !fresh && db_.connected() && db_.databaseName() == databaseName;
    for (int attempt = 0; attempt < (kept ? 2 : 1); ++attempt) {
        try {
            if (!kept || attempt > 0) {
                db_.close();
                db_.setDatabaseName(databaseName);
                if (connect_)
                    connect_(db_);
                else
                    db_.open();
            }
            work();
            tra_.commit();  // a read-only look: ending it lets the next check see newer rows
            return true;
        } catch (const std::exception&) {
            db_.close();
        }
    }
    return false;
}

std::optional<QHash<QString, ContractPresence::Found>>
AlreadyInZorvCheck::find(const QString& databaseName, const QString& customerInn,
                         const QHash<QString, ContractKey>& keys)
{
    qint64 inn = 0;
    try {
        inn = decimalInt64(customerInn);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    QHash<QString, ContractPresence::Found> found;
    if (keys.isEmpty())
        return found;

    // The dates of the grid's contracts bound the agreements fetched.
    int first = keys.cbegin()->date;
    int last = first;
    QHash<QString, QStringList> idsByMatch;
    idsByMatch.reserve(keys.size());
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        first = std::min(first, it->date);
        last = std::max(last, it->date);
        idsByMatch[matchText(it->number, it->date, it->supplierInn)] << it.key();
    }

    const bool ran = run(databaseName, false, [&] {
        found.clear();
        query_.close();
        query_.sqlClear();
        query_.sqlAdd(QStringLiteral("select A.ID, A.INNERNUMBER, A.SUMMA, A.DOCNUMBER, A.AGREEMENTDATE, A.EXECUTER_INN"));
        query_.sqlAdd(QStringLiteral("  from AGREEMENTS A"));
        query_.sqlAdd(QStringLiteral(" where A.CLIENT_INN = :inn and A.ISDELETED = 0"));
        query_.sqlAdd(QStringLiteral("   and A.AGREEMENTDATE between :first and :last"));
        query_.setParam(QStringLiteral("inn"), inn);
        query_.setParam(QStringLiteral("first"), first);
        query_.setParam(QStringLiteral("last"), last);
        for (query_.open(); !query_.eof(); query_.next()) {
            const auto ids = idsByMatch.constFind(matchText(query_.fieldAt(3).toString(),
                                                            int(query_.fieldAt(4).toInt64()),
                                                            query_.fieldAt(5).toInt64()));
            if (ids == idsByMatch.cend())
                continue;
            const ContractPresence::Found agreement{query_.fieldAt(0).toInt64(), query_.fieldAt(1).toInt64(),
                                                    query_.fieldAt(2).toDouble()};
            for (const QString& id : *ids)
                if (!found.contains(id))  // the first agreement found is the one named
                    found.insert(id, agreement);
        }
        query_.close();
    });
    if (!ran)
        return std::nullopt;
    return found;
}

std::optional<bool> AlreadyInZorvCheck::agreementExists(const QString& databaseName, qint64 agreementId)
{
    bool exists = false;
    const bool ran = run(databaseName, true, [&] {
        query_.close();
        query_.sqlClear();
        query_.sqlAdd(QStringLiteral("select A.ID from AGREEMENTS A where A.ID = :id"));
        query_.setParam(QStringLiteral("id"), agreementId);
        query_.open();
        exists = !query_.eof();
        query_.close();
    });
    if (!ran)
        return std::nullopt;
    return exists;
}
