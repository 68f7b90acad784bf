#pragma once

#include "zorvdb/db_error.h"
#include "zorvdb/value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace Firebird {
class IResultSet;
}

namespace zorvdb {

class Database;
class Transaction;
class PreparedStatement;
struct StatementText;
struct BoundArg;

// A query object (IBQuery_Dict, IBQuery_Spec, IBQuery_Master): its SQL is set line by line,
// parameters are bound by :name, and it runs on the connection's one transaction.
class Query {
public:
    Query(Database& db, Transaction& tra);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Closes the result (the SQL text and the parameters stay).
    void close() noexcept;
    // Closes the result and clears the SQL text and the parameters.
    void sqlClear();
    // Adds one line; the lines are joined with "\n".
    void sqlAdd(const QString& line);
    // A new statement in one call: sqlClear(), then each line added in order.
    void setSql(const QStringList& lines);
    void setSql(const QString& line)
    {
        sqlClear();
        sqlAdd(line);
    }
    QString sql() const { return sql_; }
    // The transaction the query runs in (the connection's one).
    Transaction& transaction() const { return tra_; }

    // By :name, without regard to case; a null Value binds SQL NULL. A name the text does not
    // hold is a DbError. Every parameter must be set before open/execSQL (DbError otherwise).
    void setParam(const QString& name, const Value& value);

    // Runs a select and stands on its first row (eof() when there is none).
    void open();
    // open() for a look-up: a select whose result the transaction's own writes do not change.
    // Its whole result is read at once, and within the same transaction the same text with the
    // same parameters is answered from that first result without asking the server again.
    // Never for generator draws or anything else that answers anew on each run.
    void openLookup();
    bool eof() const { return eof_; }
    void next();
    // Column of the current row by alias or field name. DbError without a current row.
    Value field(const QString& name) const;
    // Columns of the result by position, for callers that do not know the names.
    int fieldCount() const;
    Value fieldAt(int index) const;
    // Fetches every remaining row and counts all rows of the result; the current row stays.
    int rowCount();

    // Runs a statement that returns no rows (insert, update, delete, DDL).
    void execSQL();

private:
    friend class Database;

    StatementText& text();
    std::vector<BoundArg> boundArgs(StatementText& t) const;  // refused here when one is unusable
    PreparedStatement& prepare(StatementText& t, const std::vector<BoundArg>& args);
    void run(PreparedStatement& ps);  // the body of open()
    bool fetch();                  // into row_; false at the end
    void releaseCursor() noexcept; // closes the cursor, keeps eof/row state cleared
    void forget() noexcept { db_ = nullptr; }

    Database* db_;
    Transaction& tra_;
    QString sql_;
    bool hasLines_ = false;
    StatementText* text_ = nullptr;  // of sql_, found again when sql_ changes
    QHash<QString, Value> params_;   // by upper-case name

    PreparedStatement* stmt_ = nullptr;  // the statement of the open result
    Firebird::IResultSet* cursor_ = nullptr;
    std::vector<unsigned char> row_;
    std::deque<std::vector<unsigned char>> ahead_;  // rows fetched by rowCount, not yet reached
    bool open_ = false;
    bool eof_ = true;
    int reached_ = 0;  // rows positioned on so far
};

}  // namespace zorvdb
