#include "fb_test_server.h"
#include "tcp_proxy.h"

#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <gtest/gtest.h>

using namespace zorvdb;

namespace {

// The connection goes through the counting proxy, so what reaches the server shows in its turns.
class LookupCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        db.setDatabaseName(QStringLiteral("localhost/%1:%2").arg(proxy.port()).arg(fresh.file()));
        db.open();
    }

    // The code look-up as the transfer runs it; the number of its rows.
    int lookUp(const QString& table, const Value& code)
    {
        set({QStringLiteral("select ID from %1 where CODE = :code").arg(table)});
        q.setParam(QStringLiteral("code"), code);
        q.openLookup();
        return q.rowCount();
    }
    void set(std::initializer_list<QString> lines)
    {
        q.sqlClear();
        for (const QString& l : lines)
            q.sqlAdd(l);
    }
    qint64 draw()
    {
        set({QStringLiteral("select gen_id(g_Shared,1) id from RDB$DATABASE")});
        q.open();
        return q.field(QStringLiteral("ID")).toInt64();
    }
    // Turns the step took.
    qint64 turnsOf(const std::function<void()>& step)
    {
        proxy.resetTurns();
        step();
        return proxy.turns();
    }

    fbtest::FreshDatabase fresh;
    tcpproxy::TcpProxy proxy{quint16(fbtest::testServer().port)};
    Database db;
    Transaction tra{db};
    Query q{db, tra};
};

TEST_F(LookupCacheTest, RepeatedLookupIsAnsweredWithinTheTransactionOnly)
{
    ASSERT_EQ(lookUp(QStringLiteral("KESR"), QStringLiteral("226")), 1);
    const qint64 id = q.field(QStringLiteral("ID")).toInt64();

    // Same text, same value: no word with the server, the same row.
    EXPECT_EQ(turnsOf([&] { EXPECT_EQ(lookUp(QStringLiteral("KESR"), QStringLiteral("226")), 1); }), 0);
    EXPECT_EQ(q.field(QStringLiteral("ID")).toInt64(), id);
    // Another value, another text, or a value of another kind asks the server.
    EXPECT_GT(turnsOf([&] { lookUp(QStringLiteral("KESR"), QStringLiteral("221")); }), 0);
    EXPECT_GT(turnsOf([&] { lookUp(QStringLiteral("KVR"), QStringLiteral("226")); }), 0);
    EXPECT_GT(turnsOf([&] { EXPECT_EQ(lookUp(QStringLiteral("KVR"), qint64(244)), 1); }), 0);
    // No row is an answer too.
    EXPECT_EQ(lookUp(QStringLiteral("KESR"), QStringLiteral("nothing")), 0);
    EXPECT_EQ(turnsOf([&] { EXPECT_EQ(lookUp(QStringLiteral("KESR"), QStringLiteral("nothing")), 0); }), 0);
    EXPECT_TRUE(q.eof());

    // Generators draw anew every time.
    const qint64 first = draw();
    qint64 second = 0;
    EXPECT_GT(turnsOf([&] { second = draw(); }), 0);
    EXPECT_EQ(second, first + 1);

    // A new transaction asks again and sees what was committed meanwhile.
    tra.commit();
    fresh.exec(QStringLiteral("insert into KESR (ID, CODE, NAME) values (9001, 'nothing', 'x')"));
    EXPECT_GT(turnsOf([&] { EXPECT_EQ(lookUp(QStringLiteral("KESR"), QStringLiteral("nothing")), 1); }), 0);
    EXPECT_EQ(q.field(QStringLiteral("ID")).toInt64(), 9001);
    tra.rollback();
    EXPECT_GT(turnsOf([&] { lookUp(QStringLiteral("KESR"), QStringLiteral("nothing")); }), 0);
}

TEST_F(LookupCacheTest, RowsOfAnAnswerAreWalkedAgainFromTheFirst)
{
    auto all = [&] {
        set({QStringLiteral("select ID from KESR where ID < :limit order by ID")});
        q.setParam(QStringLiteral("limit"), qint64(4));
        q.openLookup();
        QList<qint64> ids;
        for (; !q.eof(); q.next())
            ids << q.field(QStringLiteral("ID")).toInt64();
        return ids;
    };
    const QList<qint64> ids = all();
    ASSERT_EQ(ids, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(turnsOf([&] { EXPECT_EQ(all(), ids); }), 0);
    EXPECT_EQ(q.rowCount(), 3);
}

}  // namespace
