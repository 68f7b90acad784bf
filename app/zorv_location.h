#pragma once

#include "common/busy_wait.h"

#include <QString>

class ModalBoxes;
namespace zorvdb {
class Database;
}

// Where the ZORV database of a year lives: host and directory settle at start-up and the
// transfer re-connects to another year's file on the same host and directory.
struct ZorvLocation {
    static QString defaultDirectory() { return QStringLiteral("C:\\Ambrel\\ZORV\\Database\\"); }
    static QString programFilesDirectory() { return QStringLiteral("C:\\Program Files\\Ambrel\\ZORV\\Database\\"); }

    QString serverHost = QStringLiteral("localhost");
    QString databaseDirectory = defaultDirectory();

    // host:directory + "karvex" + year + ".gdb"; nothing is inserted, so an empty host gives ":C:\...".
    QString databaseNameFor(int year) const;
};

// The start-up search for the current year's database: the default place, then a typed server
// address, then the Program Files directory. Reports a final failure by a message; never throws.
// Every connect shows itself through `wait`; a connect the user gives up counts as a failed one.
void LocateZorvDatabase(zorvdb::Database& db, ZorvLocation& where, ModalBoxes& boxes, int year,
                        BusyWait& wait = DirectWait::instance());

// Closes the connection and opens the database of `year` at the settled place. A failure shows
// its message and returns; no fallback is tried.
void ConnectYearDatabase(zorvdb::Database& db, const ZorvLocation& where, ModalBoxes& boxes, int year,
                         BusyWait& wait = DirectWait::instance());

// The setting DbConnectTimeout: seconds a ZORV connect may wait for the server; 15 when it is
// missing or not a positive number.
int dbConnectTimeoutSeconds();

// What the busy window says while the database of that name is being connected.
inline QString zorvConnectWaitText(const QString& databaseName)
{
    return QStringLiteral("Подключение к БД ЗОРВ %1…").arg(databaseName);
}

inline QString zorvConnectFailedText() { return QStringLiteral("Ошибка подключения к БД ЗОРВ"); }
