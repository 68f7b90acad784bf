/*
 * Keeps, per contract ID, the found marks of the last database check and the doubt marks of
 * commits whose answer was lost, and turns them into the grid's status line and row tooltips.
 * Found marks go with status_: clear and setCheckFailed drop them, and setChecked replaces them.
 * Doubt marks live apart in inDoubt_; only setChecked, on a matching agreement, and settleInDoubt
 * remove them. Each change emits changed, except a settleInDoubt call that altered nothing.
 */
#include "grids/contract_presence.h"

#include "grids/grid_operations.h"


namespace {

// For example, 1234.5 becomes "1234,50".
QString sumText(double sum)
{
    // As a sum is read: two decimals, ',' as the separator, no grouping.
    return QString::number(sum, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

QString contractIdOfRow(const GridModel& grid, int row)
{
    return grid.cell(ContractsColumn::ContractId, row);
}

void ContractPresence::clear()
{
    status_ = Status::NotChecked;
    found_.clear();
    emit changed();
}

void ContractPresence::setChecked(QHash<QString, Found> found)
{
    status_ = Status::Checked;
    found_ = std::move(found);
    // Found with the very agreement its lost commit wrote: written, nothing left in doubt.
    for (auto it = inDoubt_.begin(); it != inDoubt_.end();) {
        const auto f = found_.constFind(it.key());
        if (f != found_.constEnd() && f->agreementId == it->agreementId)
            it = inDoubt_.erase(it);
        else
            ++it;
    }
    emit changed();
}

void ContractPresence::setCheckFailed()
{
    status_ = Status::CheckFailed;
    found_.clear();
    emit changed();
}

void ContractPresence::setFound(const QString& contractId, Found agreement)
{
    found_.insert(contractId, agreement);
    emit changed();
}

void ContractPresence::setInDoubt(const QString& contractId, qint64 agreementId, const QString& databaseName,
                                  qint64 attachmentId)
{
    inDoubt_.insert(contractId, InDoubt{agreementId, databaseName, attachmentId});
    emit changed();
}

void ContractPresence::settleInDoubt(const QString& contractId, std::optional<Found> writtenAs)
{
    // An existing found mark is kept rather than overwritten by writtenAs.
    const bool wasInDoubt = inDoubt_.remove(contractId) > 0;
    if (writtenAs && !found_.contains(contractId))
        found_.insert(contractId, *writtenAs);
    else if (!wasInDoubt)
        return;
    emit changed();
}

// An empty databaseName matches the doubts set with the default empty name.
QHash<QString, ContractPresence::InDoubt> ContractPresence::inDoubtIn(const QString& databaseName) const
{
    QHash<QString, InDoubt> out;
    for (auto it = inDoubt_.cbegin(); it != inDoubt_.cend(); ++it)
        if (it->databaseName == databaseName)
            out.insert(it.key(), *it);
    return out;
}

std::optional<ContractPresence::Found> ContractPresence::found(const QString& contractId) const
{
    const auto it = found_.constFind(contractId);
    return it == found_.constEnd() ? std::nullopt : std::optional<Found>(*it);
}

std::optional<ContractPresence::InDoubt> ContractPresence::inDoubt(const QString& contractId) const
{
    const auto it = inDoubt_.constFind(contractId);
    return it == inDoubt_.constEnd() ? std::nullopt : std::optional<InDoubt>(*it);
}

QString ContractPresence::statusLine(const GridModel& grid) const
{
    int found = 0;
    int doubtful = 0;
    // Counts grid rows, not hash entries, so only contracts now in the grid count, and a contract
    // both found and in doubt counts as found only.
    for (int r = 1; r <= grid.dataRowCount(); ++r) {
        const QString id = contractIdOfRow(grid, r);
        if (found_.contains(id))
            ++found;
        else if (inDoubt_.contains(id))
            ++doubtful;
    }
    QString line;
    switch (status_) {
    case Status::NotChecked:
        // Before any check only the doubt part can show; with no doubts the line is empty.
        if (doubtful == 0)
            return QString();
        break;
    case Status::Checked:
        line = QStringLiteral("Уже есть в БД ЗОРВ: %1").arg(found);
        break;
    case Status::CheckFailed:
        // found_ was cleared on failure, so no found count is shown here.
        line = QStringLiteral("Нет связи с БД ЗОРВ: не проверено, какие контракты там уже есть");
        break;
    }
    if (doubtful > 0) {
        if (!line.isEmpty())
            line += QStringLiteral(" · ");
        line += QStringLiteral("проверить перед повторным переносом: %1").arg(doubtful);
    }
    return line;
}

QString ContractPresence::toolTip(const QString& contractId) const
{
    // As in the status line, a found mark takes precedence over a doubt mark.
    if (const auto f = found(contractId))
        return QStringLiteral("Уже есть в БД ЗОРВ: внутренний номер %1, ID %2, сумма %3")
            .arg(f->innerNumber)
            .arg(f->agreementId)
            .arg(sumText(f->sum));
    if (const auto d = inDoubt(contractId))
        return QStringLiteral("Не проверено, есть ли в БД ЗОРВ: проверьте перед повторным переносом\n"
                              "Связь с сервером прервалась при подтверждении записи (ID %1)")
            .arg(d->agreementId);
    return QString();
}
