#pragma once

#include "zorvdb/value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Helpers for tests that need the private Firebird server (scripts/fbserver.sh). CTest starts the
// server through the fixture "zv_fb" and gives every database test FIREBIRD=<root>, so the
// program's own names (localhost:..., aliases such as C:\Ambrel\...) reach it unchanged.
namespace fbtest {

struct ServerInfo {
    QString root;
    int port = 0;
    QString wireCrypt;  // of a server started by the tests; empty: the server's default
};

// The build's test server: root from FIREBIRD (as CTest sets it), port from the build.
ServerInfo testServer();

// Runs scripts/fbserver.sh for that server; returns its output. Throws std::runtime_error on failure.
QString runFbScript(const QStringList& args, const ServerInfo& server = testServer());

// Adds or replaces an alias in the server's databases.conf; the running server picks it up.
void mapAlias(const QString& alias, const QString& file, const ServerInfo& server = testServer());

// Files of the test program are given to the server by the server's name of them (under Wine
// their Linux names; a name that is one already stays as it is).

// Drops <file> if present and creates it from db/schema.sql and db/seed.sql for that year.
void createDatabase(const QString& file, int year, const ServerInfo& server = testServer());

// "localhost:" + file: the connection name of a file on the test server.
QString localName(const QString& file);

// Runs one statement on a connection of its own and commits. rows() returns every row.
QList<QList<zorvdb::Value>> rows(const QString& connectionName, const QString& sql);
void exec(const QString& connectionName, const QString& sql);

// Makes the server hold every commit of a transaction that inserted an agreement until the row
// HOLDLOCK 1 is free (a commit trigger updates it): a test that keeps that row locked from another
// connection has a commit the server is still carrying out.
void holdAgreementCommitsOnLock(const QString& connectionName);
inline const QString kLockHoldingUpdate = QStringLiteral("update HOLDLOCK set N = N where ID = 1");

// Firebird's wire protocol (XDR, big-endian words): a client chunk that ends with a commit
// request, op_commit (30) and a transaction handle, possibly after deferred requests sent with
// it. Readable only on a server without wire encryption.
bool isFirebirdCommit(const QByteArray& chunk);

// A fresh seeded database in a temporary folder of its own, removed with the object.
class FreshDatabase {
public:
    explicit FreshDatabase(int year = 2026);
    // The file as the server names it (under Wine its Linux name).
    QString file() const { return file_; }
    QString name() const { return localName(file_); }
    QList<QList<zorvdb::Value>> rows(const QString& sql) const { return fbtest::rows(name(), sql); }
    zorvdb::Value scalar(const QString& sql) const;  // first column of the first row; null when none
    void exec(const QString& sql) const { fbtest::exec(name(), sql); }

private:
    QTemporaryDir dir_;
    QString file_;
};

// A second private server on another port and root, started for one test and stopped after it.
class ExtraServer {
public:
    // `wireCrypt` "Disabled" lets a test read the requests on the wire.
    explicit ExtraServer(int port, const QString& wireCrypt = QString());
    ~ExtraServer();  // stops the server; its root stays for a look after a failure
    ExtraServer(const ExtraServer&) = delete;
    ExtraServer& operator=(const ExtraServer&) = delete;
    const ServerInfo& info() const { return info_; }
    // Stops the server's process where it is (SIGSTOP), as a server that hangs; resume() lets it
    // go on. The destructor resumes it first.
    void suspend();
    void resume();

private:
    void signal(const char* name);
    ServerInfo info_;
    bool suspended_ = false;
};

}  // namespace fbtest
