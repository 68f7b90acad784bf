/*
 * Converts an exception thrown by a database statement into the contract's FailureState. Errors
 * the server reported, and cancels not made by this program, become code 100 with the raw message;
 * the program's own causes become kOwnFailureCode with a composed text. executeInsert catches any
 * std::exception from an insert and records it here, so its caller reads failure.code rather than
 * catching.
 */
#include "import/insert_guard.h"

#include "import/import_log.h"
#include "common/busy_wait.h"
#include "zorvdb/db_error.h"
#include "zorvdb/query.h"

using zorvdb::DbError;

void recordFailure(const std::exception& e, FailureState& failure)
{
    const QString text = QString::fromUtf8(e.what());
    // An exception that is not a DbError has no cause of its own and is handled as Cause::Client.
    const auto* db = dynamic_cast<const DbError*>(&e);
    // Anything else that ends a contract is a value the program could not read or send.
    const DbError::Cause cause = db ? db->cause() : DbError::Cause::Client;
    switch (cause) {
    case DbError::Cause::Server:
    case DbError::Cause::Cancelled:  // not this program's cancel: the user's stop is told apart
        failure.code = 100;
        failure.detail = text;
        return;
    case DbError::Cause::Connection:
        failure.code = kOwnFailureCode;
        failure.detail = QStringLiteral("Связь с сервером БД ЗОРВ прервана, контракт не записан: ") + text;
        return;
    case DbError::Cause::NotConnected:
        failure.code = kOwnFailureCode;
        failure.detail = QStringLiteral("Нет подключения к БД ЗОРВ: контракт не записан");
        return;
    case DbError::Cause::Client:
        failure.code = kOwnFailureCode;
        failure.detail = QStringLiteral("Контракт не передан в БД ЗОРВ: ") + text;
        return;
    }
}

void recordStop(FailureState& failure)
{
    // The detail starts with cancelledByUserText, so the log shows the stop in the same words as
    // other cancelled work.
    failure.code = kOwnFailureCode;
    failure.detail = cancelledByUserText() + QStringLiteral(": контракт не записан");
}

void executeInsert(zorvdb::Query& insert, FailureState& failure)
{
    try {
        insert.execSQL();
    } catch (const std::exception& e) {
        recordFailure(e, failure);
    }
}
