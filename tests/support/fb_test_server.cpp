#include "fb_test_server.h"

#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>

#include <stdexcept>

namespace fbtest {

ServerInfo testServer()
{
    ServerInfo s;
    s.root = qEnvironmentVariable("FIREBIRD", QStringLiteral(ZV_FB_TEST_ROOT));
    s.port = ZV_FB_TEST_PORT;
    return s;
}

QString runFbScript(const QStringList& args, const ServerInfo& server)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZV_FB_ROOT"), server.root);
    env.insert(QStringLiteral("ZV_FB_PORT"), QString::number(server.port));
    if (!server.wireCrypt.isEmpty())
        env.insert(QStringLiteral("ZV_FB_WIRECRYPT"), server.wireCrypt);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(ZV_FB_SCRIPT)} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString out = QString::fromUtf8(p.readAll());
        throw std::runtime_error(("fbserver.sh " + args.join(u' ') + " failed: " + out).toStdString());
    }
    return QString::fromUtf8(p.readAll());
}

void mapAlias(const QString& alias, const QString& file, const ServerInfo& server)
{
    runFbScript({QStringLiteral("alias"), alias, file}, server);
}

void createDatabase(const QString& file, int year, const ServerInfo& server)
{
    runFbScript({QStringLiteral("createdb"), file, QString::number(year)}, server);
}

QString localName(const QString& file)
{
    return QStringLiteral("localhost:") + file;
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
    for (q.open(); !q.eof(); q.next()) {
        QList<zorvdb::Value> row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.fieldAt(i);
        out << row;
    }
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
    file_ = QDir(dir_.path()).filePath(QStringLiteral("karvex%1.gdb").arg(year));
    createDatabase(file_, year);
}

zorvdb::Value FreshDatabase::scalar(const QString& sql) const
{
    const auto all = rows(sql);
    return all.isEmpty() || all.first().isEmpty() ? zorvdb::Value() : all.first().first();
}

void holdAgreementCommitsOnLock(const QString& connectionName)
{
    exec(connectionName, QStringLiteral("create table HOLDLOCK (ID integer not null primary key, N integer)"));
    exec(connectionName, QStringLiteral("insert into HOLDLOCK values (1, 0)"));
    exec(connectionName, QStringLiteral("create trigger AGR_HOLD for AGREEMENTS after insert as "
                                        "declare variable x integer; "
                                        "begin x = rdb$set_context('USER_TRANSACTION', 'HOLD', '1'); end"));
    exec(connectionName, QStringLiteral("create trigger COMMIT_HOLD on transaction commit as begin "
                                        "if (rdb$get_context('USER_TRANSACTION', 'HOLD') = '1') then "
                                        "update HOLDLOCK set N = N + 1 where ID = 1; end"));
}

bool isFirebirdCommit(const QByteArray& chunk)
{
    constexpr quint32 kOpCommit = 30;
    if (chunk.size() < 8 || chunk.size() > 64 || chunk.size() % 4 != 0)
        return false;
    const auto* tail = reinterpret_cast<const uchar*>(chunk.constData() + chunk.size() - 8);
    return qFromBigEndian<quint32>(tail) == kOpCommit && qFromBigEndian<quint32>(tail + 4) < 0x10000;
}

ExtraServer::ExtraServer(int port, const QString& wireCrypt)
{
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
    QFile pidFile(info_.root + QStringLiteral("/firebird.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("no pid file in " + info_.root.toStdString());
    const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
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
    if (!suspended_)
        return;
    signal("CONT");
    suspended_ = false;
}

ExtraServer::~ExtraServer()
{
    try {
        resume();
        runFbScript({QStringLiteral("stop")}, info_);
    } catch (const std::exception&) {
        // Nothing more can be done from a destructor; the next start finds the pid file stale.
    }
}

}  // namespace fbtest
