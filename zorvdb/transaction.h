#pragma once

#include "zorvdb/db_error.h"

#include <QByteArray>
#include <QHash>

#include <vector>

namespace Firebird {
class ITransaction;
}

namespace zorvdb {

class Database;
class PreparedStatement;

// The connection's one transaction (ZORVTransaction). It is never started explicitly: the first
// statement after the previous end starts it with the server's default parameters. The
// destructor rolls back; nothing here commits on its own.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool inTransaction() const { return tra_ != nullptr; }
    // Both end the transaction; with none active they do nothing. Open cursors are closed first.
    // A failed commit throws DbError and leaves the transaction active (it can be rolled back).
    void commit();
    // A failed rollback throws DbError; the transaction is gone either way.
    void rollback();
    // A rollback whose failure is of no interest (a contract given up, a statement that failed,
    // the connection closing): open cursors are closed first, as by rollback(); the server
    // undoes a transaction it cannot finish, and the handle is gone either way.
    void rollbackQuietly() noexcept;

private:
    friend class Database;
    friend class Query;

    // The whole result of a look-up run in this transaction: the statement that reads its
    // columns and its rows as fetched.
    struct LookupRows {
        PreparedStatement* statement = nullptr;
        std::vector<std::vector<unsigned char>> rows;
    };

    Firebird::ITransaction* handle();  // starts the transaction when none is active
    void ended() noexcept;             // the transaction is gone: so are its look-ups
    void forget() noexcept { db_ = nullptr; }

    Database* db_;
    Firebird::ITransaction* tra_ = nullptr;
    // By statement and parameters (Query::openLookup). A snapshot transaction sees the same rows
    // for the same select all its life, so they are read from the server once.
    QHash<QByteArray, LookupRows> lookups_;
};

}  // namespace zorvdb
