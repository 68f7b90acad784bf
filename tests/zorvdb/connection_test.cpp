#include "fb_test_server.h"

#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zorvdb;

namespace {

int budgetCount(Database& db)
{
    Transaction tra(db);
    Query q(db, tra);
    q.sqlAdd(QStringLiteral("select ID from BUDGETS_S"));
    q.open();
    return q.rowCount();
}

// The program's unchanged names reach the private server: the client takes its default port
// from the server root's firebird.conf, the server maps the Windows path through its aliases.
TEST(Connection, WindowsPathNamesReachThePrivateServer)
{
    const QString aliases[] = {
        QStringLiteral("C:\\Ambrel\\ZORV\\Database\\karvex2026.gdb"),
        QStringLiteral("C:\\Program Files\\Ambrel\\ZORV\\Database\\karvex2026.gdb"),
    };
    for (const QString& alias : aliases) {
        SCOPED_TRACE(alias.toStdString());
        fbtest::FreshDatabase fresh;
        fbtest::mapAlias(alias, fresh.file());
        Database db;
        db.setDatabaseName(QStringLiteral("localhost:") + alias);
        db.open();
        EXPECT_TRUE(db.connected());
        EXPECT_EQ(budgetCount(db), 2);
        {
            // The attachment's number, read once at the attach, is the server's CURRENT_CONNECTION.
            Transaction tra(db);
            Query q(db, tra);
            q.sqlAdd(QStringLiteral("select current_connection from RDB$DATABASE"));
            q.open();
            EXPECT_EQ(db.attachmentId(), q.fieldAt(0).toInt64());
            EXPECT_GT(db.attachmentId(), 0);
        }
        db.close();
        EXPECT_FALSE(db.connected());
        EXPECT_EQ(db.attachmentId(), 0);
        db.close();  // closing twice is harmless
    }
}

TEST(Connection, FailuresToConnectAreDbErrors)
{
    fbtest::FreshDatabase fresh;
    struct Row {
        QString name;
        QString expected;  // part of the server's text
        std::optional<DbError::Cause> cause = std::nullopt;
    };
    const Row rows[] = {
        {QStringLiteral("localhost:") + fresh.file() + QStringLiteral(".missing"), QString(), DbError::Cause::Server},
        {QStringLiteral("localhost:C:\\Nowhere\\karvex1999.gdb"), QString(), DbError::Cause::Server},
        {QStringLiteral("localhost/1:") + fresh.file(), QStringLiteral("Unable to complete network request"),
         DbError::Cause::Connection},
        // An empty host: never opened by an embedded engine behind the server's back.
        {QStringLiteral(":") + fresh.file(), QString()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        Database db;
        db.setDatabaseName(r.name);
        try {
            db.open();
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_FALSE(e.text().isEmpty());
            EXPECT_TRUE(e.text().contains(r.expected)) << e.what();
            if (r.cause) {
                EXPECT_EQ(int(e.cause()), int(*r.cause)) << e.what();
            }
        }
        EXPECT_FALSE(db.connected());
    }
}

// A typed server address with its own port reaches a second server; a changed password there
// is refused with the server's message.
TEST(Connection, SecondServerAndWrongPassword)
{
    fbtest::ExtraServer extra(ZV_TEST_FB_PORT + 2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("karvex2026.gdb"));
    fbtest::createDatabase(file, 2026, extra.info());
    const QString alias = QStringLiteral("C:\\Ambrel\\ZORV\\Database\\karvex2026.gdb");
    fbtest::mapAlias(alias, file, extra.info());

    Database db;
    db.setDatabaseName(QStringLiteral("127.0.0.1/%1:%2").arg(ZV_TEST_FB_PORT + 2).arg(alias));
    db.open();
    EXPECT_EQ(budgetCount(db), 2);
    {
        Transaction tra(db);
        Query q(db, tra);
        q.sqlAdd(QStringLiteral("alter user SYSDBA password 'changed1'"));
        q.execSQL();
        tra.commit();
    }
    db.close();
    try {
        db.open();
        ADD_FAILURE() << "connected with the old password";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("password"))) << e.what();
    }
    EXPECT_FALSE(db.connected());
}

}  // namespace
