/*
 * Checks Transaction's lifetime against a fresh database: the first statement starts it, and
 * commit or rollback ends it. Commit and rollback do nothing when no transaction is active. Commit
 * closes open results, Database::close rolls back and detaches, and destroying a Transaction rolls
 * back. Transaction and Query objects that outlive their Database throw DbError instead of
 * running. Visibility is judged through fresh.rows, which sees only committed rows.
 */
#include "fb_test_server.h"

#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zorvdb;

namespace {

class TransactionTest : public testing::Test {
protected:
    void SetUp() override
    {
        db.setDatabaseName(fresh.name());
        db.open();
    }

    // Each call runs through q and so starts tra if it is idle.
    void insertReason(int id)
    {
        q.sqlClear();
        q.sqlAdd(QStringLiteral("insert into PROTOCOLREASON (ID, NAME) values (:id, :name)"));
        q.setParam(QStringLiteral("id"), id);
        q.setParam(QStringLiteral("name"), QStringLiteral("причина %1").arg(id));
        q.execSQL();
    }

    // IDs above 3 leave out the three reasons the fresh database already holds.
    QList<qint64> committedReasons() const
    {
        QList<qint64> ids;
        for (const auto& row : fresh.rows(QStringLiteral("select ID from PROTOCOLREASON where ID > 3 order by ID")))
            ids << row.first().toInt64();
        return ids;
    }

    fbtest::FreshDatabase fresh;
    Database db;
    Transaction tra{db};
    Query q{db, tra};
};

TEST_F(TransactionTest, FirstStatementStartsItCommitAndRollbackEndIt)
{
    EXPECT_FALSE(tra.inTransaction());
    tra.commit();  // nothing to end
    tra.rollback();

    insertReason(10);
    EXPECT_TRUE(tra.inTransaction());
    EXPECT_TRUE(committedReasons().isEmpty());  // not visible before the commit
    tra.commit();
    EXPECT_FALSE(tra.inTransaction());

    insertReason(11);
    EXPECT_TRUE(tra.inTransaction());
    tra.rollback();
    EXPECT_FALSE(tra.inTransaction());

    insertReason(12);
    tra.commit();
    // Reason 11 was rolled back, so only 10 and 12 were committed.
    EXPECT_EQ(committedReasons(), QList<qint64>({10, 12}));
}

TEST_F(TransactionTest, CommitClosesOpenResults)
{
    q.sqlAdd(QStringLiteral("select ID from KESR"));
    q.open();
    ASSERT_FALSE(q.eof());
    tra.commit();
    EXPECT_TRUE(q.eof());
    EXPECT_THROW(q.field(QStringLiteral("ID")), DbError);
    q.open();  // and the query can run again in a new transaction
    EXPECT_EQ(q.rowCount(), 4);
}

TEST_F(TransactionTest, CloseRollsBackAndDropsTheConnection)
{
    insertReason(20);
    Query reader(db, tra);
    reader.sqlAdd(QStringLiteral("select ID from KESR"));
    reader.open();  // an open cursor does not keep close() from detaching

    db.close();
    EXPECT_FALSE(db.connected());
    EXPECT_FALSE(tra.inTransaction());
    // The reader's cursor is gone with the attachment, and reopening fails until db attaches
    // again.
    EXPECT_THROW(reader.open(), DbError);
    EXPECT_TRUE(committedReasons().isEmpty());

    db.open();
    reader.open();
    EXPECT_EQ(reader.rowCount(), 4);
}

TEST_F(TransactionTest, DestroyingTheTransactionRollsBack)
{
    {
        Transaction local(db);
        Query writer(db, local);
        writer.sqlAdd(QStringLiteral("insert into PROTOCOLREASON (ID, NAME) values (30, 'x')"));
        writer.execSQL();
        ASSERT_TRUE(local.inTransaction());
    }
    // Leaving the scope destroyed local while its insert was still pending, so reason 30 was never
    // committed.
    EXPECT_TRUE(committedReasons().isEmpty());
}

// Objects outliving their connection fail cleanly instead of touching freed handles.
TEST(TransactionLifetime, ConnectionDestroyedFirst)
{
    fbtest::FreshDatabase fresh;
    auto db = std::make_unique<Database>();
    Transaction tra(*db);
    Query q(*db, tra);
    db->setDatabaseName(fresh.name());
    db->open();
    q.sqlAdd(QStringLiteral("select ID from KESR"));
    q.open();
    // The Database is destroyed first, while tra and q still refer to it.
    db.reset();
    EXPECT_FALSE(tra.inTransaction());
    EXPECT_THROW(q.open(), DbError);
}

}  // namespace
