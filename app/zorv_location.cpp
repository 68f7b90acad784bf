#include "app/zorv_location.h"

#include "common/modal_boxes.h"
#include "common/program_settings.h"
#include "zorvdb/database.h"

#include <QSettings>

#include <exception>

QString ZorvLocation::databaseNameFor(int year) const
{
    return serverHost + QLatin1Char(':') + databaseDirectory + QStringLiteral("karvex")
           + QString::number(year) + QStringLiteral(".gdb");
}

namespace {

// The failure's own text is never shown here: the caller answers with fallbacks or one message.
bool tryConnect(zorvdb::Database& db, const QString& name, BusyWait& wait)
{
    // The old connection is closed inside the wait (open() does it first, bounded): a server
    // that hangs must not hold the window.
    db.setDatabaseName(name);
    db.setConnectTimeoutSeconds(dbConnectTimeoutSeconds());
    try {
        wait.run(zorvConnectWaitText(name), [&db](WaitSignal& signal) { db.open(signal); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int dbConnectTimeoutSeconds()
{
    return readSetting(*openProgramSettings(), ProgramSetting::DbConnectTimeout);
}

void LocateZorvDatabase(zorvdb::Database& db, ZorvLocation& where, ModalBoxes& boxes, int year, BusyWait& wait)
{
    where = ZorvLocation{};
    if (tryConnect(db, where.databaseNameFor(year), wait))
        return;

    // Cancel returns the empty proposal, so cancelling and an empty answer both empty the host.
    where.serverHost = boxes.input(QStringLiteral("БД ЗОРВ не найдена"),
                                   QStringLiteral("IP Адрес сервера ЗОРВ"), QString());
    if (tryConnect(db, where.databaseNameFor(year), wait))
        return;

    where.databaseDirectory = ZorvLocation::programFilesDirectory();
    if (tryConnect(db, where.databaseNameFor(year), wait))
        return;

    boxes.error(zorvConnectFailedText());
}

void ConnectYearDatabase(zorvdb::Database& db, const ZorvLocation& where, ModalBoxes& boxes, int year,
                         BusyWait& wait)
{
    if (!tryConnect(db, where.databaseNameFor(year), wait))
        boxes.error(zorvConnectFailedText());
}
