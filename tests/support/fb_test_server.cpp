/*
 * Drives the private Firebird test server from tests. It runs scripts/fbserver.sh with root, port
 * and wire encryption passed as environment variables: natively through QProcess, or under Wine
 * through a detached bash script whose output and exit code are polled from files. Every file path
 * handed to the server goes through serverPath first. rows() and exec() each open their own
 * connection and transaction per statement. FreshDatabase creates a seeded database in a folder of
 * its own, and ExtraServer starts a second server on a wiped root, signals its process through the
 * pid file and stops it on destruction.
 */
#include "fb_test_server.h"

#include "wine_paths.h"
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QtEndian>

#include <stdexcept>

namespace fbtest {

namespace {

// The server's name of a file of ours. Under Wine that is its Linux name; one that still holds a
// ':' (a drive's own folder, .../dosdevices/c:/...) would be read by the server as a host name.
QString serverPath(const QString& path)
{
    const QString name = winetest::unixName(path);
    if (winetest::underWine() && name.contains(QLatin1Char(':')))
        throw std::runtime_error(("the server cannot open " + name.toStdString() +
                                  ": keep the temporary folder on drive Z: (TEMP)"));
    return name;
}

QString shellQuoted(const QString& text)
{
    // Each embedded quote becomes '\'' (close, escaped quote, reopen): it's becomes 'it'\''s'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("'\\''")) +
           QLatin1Char('\'');
}

// Under Wine a Linux program started from here runs detached (no exit code, no output, no wait):
// the script is run by a small shell script that leaves its output and exit code in files, and
// those are awaited.
QString runDetachedNative(const QStringList& command, const QList<QPair<QString, QString>>& env)
{
    // The folder holds run.sh, out and rc, and is removed on return.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QString out = serverPath(dir.filePath(QStringLiteral("out")));
    const QString rc = serverPath(dir.filePath(QStringLiteral("rc")));
    // stdin comes from /dev/null, and both output streams go into out, so the error text carries
    // everything the command printed.
    QString script = QStringLiteral("exec </dev/null >%1 2>&1\n").arg(shellQuoted(out));
    for (const auto& [name, value] : env)
        script += QStringLiteral("export %1=%2\n").arg(name, shellQuoted(value));
    QStringList words;
    for (const QString& word : command)
        words << shellQuoted(word);
    script += words.join(u' ') + QLatin1Char('\n');
    // The exit code is written under a side name and renamed, so rc appears only when complete;
    // the wait below keys on its existence.
    script += QStringLiteral("echo $? >%1.new && mv %1.new %1\n").arg(shellQuoted(rc));
    QFile file(dir.filePath(QStringLiteral("run.sh")));
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    file.close();

    // bash is a Linux program, so it gets the script by the server's name of it.
    if (!QProcess::startDetached(QStringLiteral("Z:/bin/bash"), {serverPath(file.fileName())}))
        throw std::runtime_error("cannot start bash (Z:\\bin\\bash)");
    QFile done(dir.filePath(QStringLiteral("rc")));
    // Polls every 50 ms and gives up after 120 s.
    for (QDeadlineTimer deadline(120000); !done.exists(); QThread::msleep(50)) {
        if (deadline.hasExpired())
            throw std::runtime_error(("no answer from " + command.join(u' ')).toStdString());
    }
    QFile output(dir.filePath(QStringLiteral("out")));
    const QString text = output.open(QIODevice::ReadOnly) ? QString::fromUtf8(output.readAll()) : QString();
    // Anything but "0", including an rc that cannot be read, throws with the command's output.
    if (!done.open(QIODevice::ReadOnly) || done.readAll().trimmed() != "0")
        throw std::runtime_error((command.join(u' ') + " failed: " + text).toStdString());
    return text;
}

}  // namespace

ServerInfo testServer()
{
    ServerInfo s;
    // FIREBIRD, as CTest sets it, overrides the root built in.
    s.root = qEnvironmentVariable("FIREBIRD", QStringLiteral(ZV_FB_TEST_ROOT));
    s.port = ZV_FB_TEST_PORT;
    return s;
}

QString runFbScript(const QStringList& args, const ServerInfo& server)
{
    // Under Wine the variables reach the script as export lines, with the root by its server name;
    // natively they are added to this process's environment.
    if (winetest::underWine()) {
        QList<QPair<QString, QString>> env{{QStringLiteral("ZV_FB_ROOT"), serverPath(server.root)},
                                           {QStringLiteral("ZV_FB_PORT"), QString::number(server.port)}};
        if (!server.wireCrypt.isEmpty())
            env.append({QStringLiteral("ZV_FB_WIRECRYPT"), server.wireCrypt});
        return runDetachedNative(QStringList{QStringLiteral("bash"), QStringLiteral(ZV_FB_SCRIPT)} + args, env);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZV_FB_ROOT"), server.root);
    env.insert(QStringLiteral("ZV_FB_PORT"), QString::number(server.port));
    if (!server.wireCrypt.isEmpty())
        env.insert(QStringLiteral("ZV_FB_WIRECRYPT"), server.wireCrypt);
    p.setProcessEnvironment(env);
    // Merged channels put stderr into the failure message as well.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(ZV_FB_SCRIPT)} + args);
    // A timeout, a crash and a nonzero exit code all throw with the output.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString out = QString::fromUtf8(p.readAll());
        throw std::runtime_error(("fbserver.sh " + args.join(u' ') + " failed: " + out).toStdString());
    }
    return QString::fromUtf8(p.readAll());
}

void mapAlias(const QString& alias, const QString& file, const ServerInfo& server)
{
    runFbScript({QStringLiteral("alias"), alias, serverPath(file)}, server);
}

void createDatabase(const QString& file, int year, const ServerInfo& server)
{
    runFbScript({QStringLiteral("createdb"), serverPath(file), QString::number(year)}, server);
}

QString localName(const QString& file)
{
    return QStringLiteral("localhost:") + serverPath(file);
}

QList<QList<zorvdb::Value>> rows(const QString& connectionName, const QString& sql)
{
    zorvdb::Database db;
    db.setDatabaseName(connectionName);
    db.open();
    zorvdb::Transaction tra(db);
    zorvdb::Query q(db, tra);
    q.sqlAdd(sql);
    QList<QList<zorvdb::Value>> out;
    // Each row copies every field, in column order.
    for (q.open(); !q.eof(); q.next()) {
        QList<zorvdb::Value> row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.fieldAt(i);
        out << row;
    }
    // Reads are committed too, so no transaction stays open after the call.
    tra.commit();
    return out;
}

void exec(const QString& connectionName, const QString& sql)
{
    zorvdb::Database db;
    db.setDatabaseName(connectionName);
    db.open();
    zorvdb::Transaction tra(db);
    zorvdb::Query q(db, tra);
    q.sqlAdd(sql);
    q.execSQL();
    tra.commit();
}

FreshDatabase::FreshDatabase(int year)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    // The file is named by year, e.g. 2026 gives karvex2026.gdb, and kept by the server's name.
    file_ = serverPath(QDir(dir_.path()).filePath(QStringLiteral("karvex%1.gdb").arg(year)));
    createDatabase(file_, year);
}

zorvdb::Value FreshDatabase::scalar(const QString& sql) const
{
    const auto all = rows(sql);
    // Gives a null Value both when there are no rows and when the first row has no columns.
    return all.isEmpty() || all.first().isEmpty() ? zorvdb::Value() : all.first().first();
}

void holdAgreementCommitsOnLock(const QString& connectionName)
{
    // Row 1 of HOLDLOCK is the lock that held commits wait on.
    exec(connectionName, QStringLiteral("create table HOLDLOCK (ID integer not null primary key, N integer)"));
    exec(connectionName, QStringLiteral("insert into HOLDLOCK values (1, 0)"));
    // An insert into AGREEMENTS marks its transaction through a USER_TRANSACTION context variable.
    exec(connectionName, QStringLiteral("create trigger AGR_HOLD for AGREEMENTS after insert as "
                                        "declare variable x integer; "
                                        "begin x = rdb$set_context('USER_TRANSACTION', 'HOLD', '1'); end"));
    // On commit, a marked transaction updates row 1, which waits for as long as another connection
    // holds that row, e.g. after kLockHoldingUpdate.
    exec(connectionName, QStringLiteral("create trigger COMMIT_HOLD on transaction commit as begin "
                                        "if (rdb$get_context('USER_TRANSACTION', 'HOLD') = '1') then "
                                        "update HOLDLOCK set N = N + 1 where ID = 1; end"));
}

bool isFirebirdCommit(const QByteArray& chunk)
{
    constexpr quint32 kOpCommit = 30;
    // A chunk must be whole 4-byte words, from 8 bytes (opcode and handle) to 64.
    if (chunk.size() < 8 || chunk.size() > 64 || chunk.size() % 4 != 0)
        return false;
    const auto* tail = reinterpret_cast<const uchar*>(chunk.constData() + chunk.size() - 8);
    // The last two words must be opcode 30 and then a handle below 0x10000: a chunk ending 00 00
    // 00 1E 00 00 00 05 gives op 30 and handle 5, so true.
    return qFromBigEndian<quint32>(tail) == kOpCommit && qFromBigEndian<quint32>(tail + 4) < 0x10000;
}

ExtraServer::ExtraServer(int port, const QString& wireCrypt)
{
    // The root is the build's root plus the port, e.g. port 3051 gives "<root>-3051".
    info_.root = QStringLiteral(ZV_FB_TEST_ROOT) + QStringLiteral("-%1").arg(port);
    info_.port = port;
    info_.wireCrypt = wireCrypt;
    // Always a clean root: a test may have changed the users of the previous one.
    runFbScript({QStringLiteral("stop")}, info_);
    QDir(info_.root).removeRecursively();
    runFbScript({QStringLiteral("start")}, info_);
}

void ExtraServer::signal(const char* name)
{
    // The pid is read from firebird.pid in the root and trimmed of its line end.
    QFile pidFile(info_.root + QStringLiteral("/firebird.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("no pid file in " + info_.root.toStdString());
    const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
    // Runs kill -STOP or kill -CONT; a nonzero exit throws.
    if (QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-%1").arg(QLatin1String(name)), pid}) != 0)
        throw std::runtime_error("kill -" + std::string(name) + " " + pid.toStdString() + " failed");
}

void ExtraServer::suspend()
{
    signal("STOP");
    suspended_ = true;
}

void ExtraServer::resume()
{
    // Without a suspend this does nothing, so the destructor can always call it.
    if (!suspended_)
        return;
    signal("CONT");
    suspended_ = false;
}

ExtraServer::~ExtraServer()
{
    try {
        // Resumed first, since a process held by SIGSTOP does not handle a stop request until it
        // is continued.
        resume();
        runFbScript({QStringLiteral("stop")}, info_);
    } catch (const std::exception&) {
        // Nothing more can be done from a destructor; the next start finds the pid file stale.
    }
}

}  // namespace fbtest
