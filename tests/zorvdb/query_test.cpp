/*
 * Checks Query against a freshly made test database, through the QueryTest fixture whose SetUp
 * attaches before each test body. Values bound by name are inserted, committed, and read back
 * through the test server's own reader. Text outside WIN1251 is refused by the program before the
 * server sees it. Parameter names match regardless of case, setSql drops the result and the
 * parameters, rowCount leaves the current row in place, each text is prepared once per attachment,
 * and server errors carry the server's message. The transaction and query members depend on the
 * connection, so their declaration order matters.
 */
#include "fb_test_server.h"

#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <gtest/gtest.h>

using namespace zorvdb;

namespace {

class QueryTest : public testing::Test {
protected:
    // Every test starts attached to the fresh database, so test bodies never call open themselves.
    void SetUp() override
    {
        db.setDatabaseName(fresh.name());
        db.open();
    }

    // Replaces the whole statement text, which closes any open result and forgets earlier
    // parameters (see SetSqlStartsAfreshOverAnOpenResult).
    void set(Query& query, std::initializer_list<QString> lines)
    {
        query.setSql(QStringList(lines));
    }

    // Declared in dependency order: fresh exists before db takes its name, and on destruction q
    // goes before tra, which goes before db.
    fbtest::FreshDatabase fresh;
    Database db;
    Transaction tra{db};
    Query q{db, tra};
};

TEST_F(QueryTest, ValuesRoundTrip)
{
    // Guillemets, ё and № are all WIN1251 characters, so this text must survive the round trip
    // unchanged.
    const QString name = QStringLiteral("ГБУ «Поликлиника» ёлка №5");
    set(q, {QStringLiteral("insert into AGREEMENTS (ID, BUDGETREF, CLIENT_INN, EXECUTER_INN, SUMMA,"),
            QStringLiteral(" CLIENT_NAME, EXECUTER_INN20, AGREEMENTDATE)"),
            QStringLiteral("values (:id, :budget, :cust_inn, :supp_inn, :summ, :name, :kpp, :date)")});
    q.setParam(QStringLiteral("id"), qint64(1));
    q.setParam(QStringLiteral("budget"), qint64(1));
    q.setParam(QStringLiteral("cust_inn"), qint64(771234567890));  // beyond 2^31 into NUMERIC(18,0)
    // A double bound to an INN column; it reads back at 427 as the integer 999999999999.
    q.setParam(QStringLiteral("supp_inn"), 999999999999.0);
    q.setParam(QStringLiteral("summ"), 1234.56);
    q.setParam(QStringLiteral("name"), name);
    // A SQL NULL, which comes back as isNull at 431.
    q.setParam(QStringLiteral("kpp"), Value::null());
    q.setParam(QStringLiteral("date"), 20260315);
    // The commit makes the row visible to fresh.rows, which reads outside this transaction.
    q.execSQL();
    tra.commit();

    const auto row = fresh.rows(QStringLiteral(
        "select CLIENT_INN, EXECUTER_INN, SUMMA, CLIENT_NAME, EXECUTER_INN20, AGREEMENTDATE,"
        " upper(CLIENT_NAME), octet_length(CLIENT_NAME) from AGREEMENTS"));
    ASSERT_EQ(row.size(), 1);
    const auto& r = row.first();
    EXPECT_EQ(r[0].toInt64(), 771234567890);
    EXPECT_EQ(r[0].toString(), QStringLiteral("771234567890"));
    EXPECT_EQ(r[1].toInt64(), 999999999999);
    EXPECT_DOUBLE_EQ(r[2].toDouble(), 1234.56);
    EXPECT_EQ(r[2].toString(), QStringLiteral("1234.56"));
    EXPECT_EQ(r[3], Value(name));
    EXPECT_TRUE(r[4].isNull());
    EXPECT_EQ(r[5], Value(20260315));
    // The server holds real WIN1251 characters: it upper-cases them, one byte each.
    EXPECT_EQ(r[6].toString(), QStringLiteral("ГБУ «ПОЛИКЛИНИКА» ЁЛКА №5"));
    // The byte length equals the character count, which confirms the text is stored one byte per
    // character.
    EXPECT_EQ(r[7].toInt64(), name.size());

    // A 64-bit integer parameter finds the NUMERIC(18,0) row again.
    set(q, {QStringLiteral("select T.CLIENT_INN"), QStringLiteral("  from AGREEMENTS T"),
            QStringLiteral(" where T.CLIENT_INN = :INN")});
    q.setParam(QStringLiteral("INN"), qint64(771234567890));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(QStringLiteral("CLIENT_INN")).toInt64(), 771234567890);
}

TEST_F(QueryTest, IdentifiersReadWhateverTheServerDescribes)
{
    set(q, {QStringLiteral("select gen_id(g_Shared,1) id, cast(5000000000 as numeric(18,0)) big,"),
            QStringLiteral(" cast(12 as smallint) small, cast(34 as double precision) dbl,"),
            QStringLiteral(" cast('771234567890' as varchar(12)) txt from RDB$DATABASE")});
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("ID")).toInt64(), 1001);  // seeded at 1000
    EXPECT_EQ(q.field(QStringLiteral("big")).toInt64(), 5000000000);
    EXPECT_EQ(q.field(QStringLiteral("small")).toInt64(), 12);
    // A double column converts to an integer on request: 34.0 reads as 34.
    EXPECT_EQ(q.field(QStringLiteral("dbl")).toInt64(), 34);
    // The varchar text '771234567890' also converts, giving an integer beyond 2^31.
    EXPECT_EQ(q.field(QStringLiteral("txt")).toInt64(), 771234567890);

    set(q, {QStringLiteral("select gen_id(g_Shared,1) id from RDB$DATABASE")});
    q.open();
    // The second draw gives 1002, and the lower-case name still finds the ID column.
    EXPECT_EQ(q.field(QStringLiteral("id")).toInt64(), 1002);
}

TEST_F(QueryTest, TextBeyondWin1251IsRefusedBeforeAnythingRuns)
{
    set(q, {QStringLiteral("insert into PROTOCOLREASON (ID, NAME) values (:id, :name)")});
    q.setParam(QStringLiteral("id"), 99);
    q.setParam(QStringLiteral("name"), QStringLiteral("Снеговик ☃"));
    try {
        q.execSQL();
        ADD_FAILURE() << "written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("«☃» (U+2603)"))) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("name"))) << e.what();
    }
    // Nothing started on the server: no transaction is open, and PROTOCOLREASON keeps its three
    // rows from the fresh database.
    EXPECT_FALSE(tra.inTransaction());
    EXPECT_EQ(fresh.scalar(QStringLiteral("select count(*) from PROTOCOLREASON")).toInt64(), 3);
}

// The code page's own refusal reaches the callers as the database layer's error, which they sort
// by its cause: the program refused, the server never saw the statement.
TEST_F(QueryTest, StatementTextBeyondWin1251IsRefusedAsTheProgramsOwn)
{
    set(q, {QStringLiteral("select 'Снеговик ☃' from RDB$DATABASE")});
    try {
        q.open();
        ADD_FAILURE() << "prepared";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("«☃» (U+2603)"))) << e.what();
        // Client is the cause that marks a refusal made by the program itself, as opposed to
        // Server or Connection.
        EXPECT_EQ(e.cause(), DbError::Cause::Client);
    }
}

TEST_F(QueryTest, ParametersByNameWithoutRegardToCase)
{
    // A name used twice binds both markers.
    set(q, {QStringLiteral("select ID from KVR where CODE = :c or ID + 241 = :C order by ID")});
    // One value serves both :c and :C: CODE = 244 matches ID 1, and ID + 241 = 244 matches ID 3.
    q.setParam(QStringLiteral("c"), 244);
    q.open();
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.field(QStringLiteral("ID")).toInt64(), 1);
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("ID")).toInt64(), 3);

    // Parameters stay through close(); sqlClear() drops them.
    q.close();
    // The earlier value of c is still bound, so the reopen finds rows without another setParam.
    q.open();
    EXPECT_FALSE(q.eof());

    set(q, {QStringLiteral("select ID from KVSR where CODE = :code")});
    // A name that has no marker in the text is rejected right away.
    EXPECT_THROW(q.setParam(QStringLiteral("other"), 1), DbError);
    EXPECT_THROW(q.open(), DbError);  // :code never set
    EXPECT_FALSE(tra.inTransaction() && q.sql().isEmpty());
    q.setParam(QStringLiteral("CODE"), QStringLiteral("802"));  // text into an integer column
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("id")).toInt64(), 2);
}

TEST_F(QueryTest, SetSqlStartsAfreshOverAnOpenResult)
{
    const QString select = QStringLiteral("select ID from KVR where CODE = :code");
    q.setSql(select);
    q.setParam(QStringLiteral("code"), 244);
    q.open();
    ASSERT_FALSE(q.eof());

    // The same text again: the result is closed and the parameter has to be set anew.
    q.setSql({select});
    EXPECT_TRUE(q.eof());
    // The same text set again still drops the earlier binding of :code, so open fails.
    EXPECT_THROW(q.open(), DbError);
    q.setSql({QStringLiteral("select ID from KVR"), QString(), QStringLiteral("where CODE = 244")});
    // The lines are joined with newlines, and an empty line stays as an empty line.
    EXPECT_EQ(q.sql(), QStringLiteral("select ID from KVR\n\nwhere CODE = 244"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("ID")).toInt64(), 1);
}

TEST_F(QueryTest, SupplierLookUpWithEmptyStringLiteral)
{
    set(q, {QStringLiteral("select T.id org_id, A.id acc_id"), QStringLiteral(" from organizations T"),
            QStringLiteral(" left outer join org_accounts A on A.org_ref = T.ID"),
            QStringLiteral(" where T.inn = :inn"), QStringLiteral(" and T.INN20 = \"\""),
            QStringLiteral(" and A.acc = :acc"), QStringLiteral(" and A.closed = 0")});
    q.setParam(QStringLiteral("inn"), QStringLiteral("771234567890"));
    q.setParam(QStringLiteral("acc"), QStringLiteral("40802810500000000003"));
    q.open();
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.field(QStringLiteral("org_id")).toInt64(), 3);
    EXPECT_EQ(q.field(QStringLiteral("ACC_ID")).toInt64(), 13);
    // A column name the result lacks throws instead of returning an empty value.
    EXPECT_THROW(q.field(QStringLiteral("missing")), DbError);
    q.next();
    EXPECT_TRUE(q.eof());
    // Past the last row there is no current row, so field throws even for a real column.
    EXPECT_THROW(q.field(QStringLiteral("org_id")), DbError);
}

TEST_F(QueryTest, RowCountKeepsThePositionAndTheRows)
{
    set(q, {QStringLiteral("select ID, CODE from KESR order by ID")});
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("ID")).toInt64(), 1);
    EXPECT_EQ(q.rowCount(), 4);
    EXPECT_EQ(q.field(QStringLiteral("CODE")).toString(), QStringLiteral("221"));
    QStringList codes;
    for (; !q.eof(); q.next())
        codes << q.field(QStringLiteral("CODE")).toString();
    EXPECT_EQ(codes, QStringList({"221", "225", "226", "310"}));
    EXPECT_EQ(q.rowCount(), 4);

    set(q, {QStringLiteral("select ID from KESR where CODE = :code")});
    q.setParam(QStringLiteral("code"), QStringLiteral("999"));
    q.open();
    EXPECT_TRUE(q.eof());
    // An empty result is at eof at once and counts zero rows.
    EXPECT_EQ(q.rowCount(), 0);
}

// Look-ups alternate texts on one query object; each text is prepared once per attachment.
TEST_F(QueryTest, EachTextIsPreparedOncePerAttachment)
{
    // The prepare counter is read as a baseline, because SetUp and the fixture may already have
    // prepared statements.
    const int before = db.prepareCount();
    auto lookUp = [&](Query& query, const QString& table, const QString& code) {
        set(query, {QStringLiteral("select ID from %1 where CODE = :code").arg(table)});
        query.setParam(QStringLiteral("code"), code);
        query.open();
        return query.rowCount();
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lookUp(q, QStringLiteral("KESR"), QStringLiteral("226")), 1);
        EXPECT_EQ(lookUp(q, QStringLiteral("KCSR"), QStringLiteral("0000000000")), 1);
    }
    // Six look-ups over two texts cost only two prepares: each text is prepared once and reused.
    EXPECT_EQ(db.prepareCount(), before + 2);

    Query other(db, tra);
    EXPECT_EQ(lookUp(other, QStringLiteral("KESR"), QStringLiteral("221")), 1);
    // A second Query on the same connection reuses the KESR text's statement, so the cache belongs
    // to the attachment, not to the query object.
    EXPECT_EQ(db.prepareCount(), before + 2);

    // Two open results of one text need two statements; each keeps its own rows.
    set(q, {QStringLiteral("select ID from KESR order by ID")});
    set(other, {QStringLiteral("select ID from KESR order by ID")});
    q.open();
    other.open();
    other.next();
    EXPECT_EQ(q.field(QStringLiteral("ID")).toInt64(), 1);
    EXPECT_EQ(other.field(QStringLiteral("ID")).toInt64(), 2);
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("ID")).toInt64(), 2);
    // The new ordered text is prepared for q, then prepared again for other while q's cursor still
    // holds the first statement, which gives two more.
    EXPECT_EQ(db.prepareCount(), before + 4);

    // A new attachment prepares again.
    db.close();
    db.open();
    EXPECT_EQ(lookUp(q, QStringLiteral("KESR"), QStringLiteral("226")), 1);
    // Reattaching empties the cache, so the KESR look-up is prepared once more.
    EXPECT_EQ(db.prepareCount(), before + 5);
}

TEST_F(QueryTest, ServerErrorsCarryTheServerText)
{
    const QString insert = QStringLiteral("insert into KVSR (ID, CODE) values (:id, :code)");
    set(q, {insert});
    q.setParam(QStringLiteral("id"), 1);
    q.setParam(QStringLiteral("code"), 999);
    try {
        // ID 1 already exists in KVSR, so the server refuses the insert as a key violation.
        q.execSQL();
        ADD_FAILURE() << "duplicate written";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"))) << e.what();
    }
    set(q, {QStringLiteral("select from nowhere")});
    // Malformed SQL fails at open with a DbError.
    EXPECT_THROW(q.open(), DbError);

    // The connection and the transaction go on.
    tra.rollback();
    set(q, {QStringLiteral("select count(*) n from KVSR")});
    // After the rollback only the two original KVSR rows remain.
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("n")).toInt64(), 2);
}

}  // namespace
