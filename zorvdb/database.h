#pragma once

#include "zorvdb/db_error.h"

class WaitSignal;

#include <QHashFunctions>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
}

namespace zorvdb {

class Transaction;
class Query;
struct StatementText;
class PreparedStatement;

// The connection to one ZORV database (ZORVDatabase): host:path, SYSDBA with the program's fixed
// password, WIN1251, SQL dialect 1, always through the server (never an embedded engine).
// Statements prepared on the attachment are kept by their text until it is closed.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setDatabaseName(const QString& hostColonPath) { name_ = hostColonPath; }
    QString databaseName() const { return name_; }

    // Attaches to databaseName(); an open connection is closed first. Throws DbError.
    void open();
    // The same, given up at once when the wait is cancelled (OperationCancelled): the attempt
    // in flight is left to end by itself, within the connect time-out, and a connection it
    // still makes is closed at once.
    void open(WaitSignal& wait);

    // How long an attach may wait for the server to answer (Firebird's connect time-out).
    static constexpr int kDefaultConnectTimeoutSeconds = 15;
    void setConnectTimeoutSeconds(int seconds) { connectTimeout_ = seconds; }
    int connectTimeoutSeconds() const { return connectTimeout_; }

    // Rolls back an open transaction, then detaches. Never throws; nothing happens when closed.
    void close() noexcept;
    // The same, bounded: when the wait is cancelled or the deadline passes before the server
    // has answered, the connection is dropped from this side and the close ends at once.
    void close(WaitSignal& wait, std::chrono::steady_clock::time_point deadline) noexcept;
    // How long open() lets the close of the previous connection take.
    static constexpr int kCloseLimitSeconds = 3;
    bool connected() const { return attachment_ != nullptr; }
    // The server's number of the open attachment (its CURRENT_CONNECTION), read once at the
    // attach; 0 when closed or when the server did not say.
    qint64 attachmentId() const { return attachmentId_; }

    // Called from another thread than the one running a statement (the one thing that may be):
    // the statement in hand fails at once with the server's "operation was cancelled". With
    // abort, the connection is dropped from this side, for a server that answers nothing at
    // all; the server rolls back what was open. Never throws.
    void cancelOperation(bool abort) noexcept;

    // How many statements this object has prepared on the server, over all its attachments.
    int prepareCount() const { return prepareCount_; }

    // Told before each call that goes to the server on behalf of a statement (its SQL text), a
    // transaction's start ("start transaction") or its end ("commit", "rollback"): benchmarks
    // split what they measure by it. Empty by default.
    using StatementTrace = std::function<void(const QString& what)>;
    void setStatementTrace(StatementTrace trace) { trace_ = std::move(trace); }

private:
    friend class Transaction;
    friend class Query;

    Firebird::IAttachment* attachment() const;  // throws DbError when not connected
    StatementText& statementText(const QString& sql);
    // A prepared statement of this text with no cursor open on it; prepares one when needed.
    PreparedStatement& prepared(StatementText& text, Firebird::ITransaction* tra);
    void releaseCursors() noexcept;
    void trace(const QString& what) const
    {
        if (trace_)
            trace_(what);
    }

    QString name_;
    int connectTimeout_ = kDefaultConnectTimeoutSeconds;
    Firebird::IAttachment* attachment_ = nullptr;
    qint64 attachmentId_ = 0;
    int prepareCount_ = 0;
    StatementTrace trace_;
    // Node-based, so references handed to queries stay valid while other texts are added.
    struct TextHash {
        size_t operator()(const QString& s) const noexcept { return qHash(s); }
    };
    std::unordered_map<QString, std::unique_ptr<StatementText>, TextHash> texts_;
    std::vector<Transaction*> transactions_;
    std::vector<Query*> queries_;
};

}  // namespace zorvdb
