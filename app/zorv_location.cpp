#include "app/zorv_location.h"

#include "common/modal_boxes.h"
#include "zorvdb/database.h"

#include <exception>

QString ZorvLocation::databaseNameFor(int year) const
{
    return serverHost + QLatin1Char(':') + databaseDirectory + QStringLiteral("karvex")
           + QString::number(year) + QStringLiteral(".gdb");
}

namespace {

// The failure's own text is never shown here: the caller answers with fallbacks or one message.
bool tryConnect(zorvdb::Database& db, const QString& name)
{
    db.close();
    db.setDatabaseName(name);
    try {
        db.open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void LocateZorvDatabase(zorvdb::Database& db, ZorvLocation& where, ModalBoxes& boxes, int year)
{
    where = ZorvLocation{};
    if (tryConnect(db, where.databaseNameFor(year)))
        return;

    // Cancel returns the empty proposal, so cancelling and an empty answer both empty the host.
    where.serverHost = boxes.input(QStringLiteral("БД ЗОРВ не найдена"),
                                   QStringLiteral("IP Адрес сервера ЗОРВ"), QString());
    if (tryConnect(db, where.databaseNameFor(year)))
        return;

    where.databaseDirectory = ZorvLocation::programFilesDirectory();
    if (tryConnect(db, where.databaseNameFor(year)))
        return;

    boxes.error(zorvConnectFailedText());
}

void ConnectYearDatabase(zorvdb::Database& db, const ZorvLocation& where, ModalBoxes& boxes, int year)
{
    if (!tryConnect(db, where.databaseNameFor(year)))
        boxes.error(zorvConnectFailedText());
}
