// Times the database layer the way the transfer uses it: payment-schedule inserts built afresh on
// a query object for every row (close, clear, one line per column, bind by name, execute) against
// the floor of the same statement set up once, and the alternating look-ups of a line.
// Starts a private server of its own (scripts/fbserver.sh) and stops it at the end.
// Usage: zorvdb_bench [rows] [rounds]
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include "bench_support.h"

namespace {

using bench::Clock;

// main builds the database name from this server's port(). Every step run on it goes through
// tryRun.
const bench::FbServer kServer{QStringLiteral(ZV_FB_SCRIPT), QStringLiteral(ZV_BENCH_FB_ROOT), 3055};

// The insert's columns in statement order. setUpInsert builds both the column list and the values
// list from this order, and bindRow walks it too.
const char* const kColumns[] = {
    "ID", "KFSR", "KESR", "KVSR", "KCSR", "KVR", "MONTH01", "MONTH02", "MONTH03", "MONTH04", "MONTH05",
    "MONTH06", "MONTH07", "MONTH08", "MONTH09", "MONTH10", "MONTH11", "MONTH12", "SUMMA", "REGION",
    "SUBKESR", "MEANSTYPE", "FINSOURCE", "FINTYPE", "FACT", "FACIALACC_CLS", "DIRECTIONCLS", "SUBSIDYCLS",
    "INNERPROMISENUM", "ADJUSTMENTNUMBER", "LASTADJUSTMENT", "ACCEPTED", "LASTACCEPTED", "PROMISETYPE",
    "QUARTER1", "QUARTER2", "QUARTER3", "QUARTER4", "SUMMAYEAR2", "SUMMAYEAR3", "SUMMAYEAR4",
    "SUMMAOTHERYEARS", "BUHOPERATIONCLS", "ASSIGNMENTKIND", "MONTH01DELTA", "MONTH02DELTA", "MONTH03DELTA",
    "MONTH04DELTA", "MONTH05DELTA", "MONTH06DELTA", "MONTH07DELTA", "MONTH08DELTA", "MONTH09DELTA",
    "MONTH10DELTA", "MONTH11DELTA", "MONTH12DELTA", "QUARTER1DELTA", "QUARTER2DELTA", "QUARTER3DELTA",
    "QUARTER4DELTA", "SUMMADELTA", "SUMMAYEAR2DELTA", "SUMMAYEAR3DELTA", "SUMMAYEAR4DELTA",
    "SUMMAOTHERYEARSDELTA", "AGREEMENTREF", "PROGINDEX", "ISDELETED", "BUDGETREF"};
// Constants written as they stand; everything else is a parameter.
const char* constantOf(const QString& column)
{
    // Built once, on the first call. Each value is SQL text pasted into the insert as it stands,
    // so "null" writes a NULL. Columns not listed get a marker.
    static const QHash<QString, const char*> constants = {
        {"REGION", "0"}, {"SUBKESR", "0"}, {"MEANSTYPE", "0"}, {"FINSOURCE", "0"}, {"FINTYPE", "0"},
        {"DIRECTIONCLS", "0"}, {"SUBSIDYCLS", "null"}, {"ADJUSTMENTNUMBER", "0"}, {"LASTADJUSTMENT", "1"},
        {"ACCEPTED", "1"}, {"LASTACCEPTED", "1"}, {"PROMISETYPE", "0"}, {"BUHOPERATIONCLS", "99999"},
        {"ASSIGNMENTKIND", "0"}, {"PROGINDEX", "304"}, {"ISDELETED", "0"}};
    // nullptr means the column is a parameter; callers test the pointer, not the text.
    return constants.value(column, nullptr);
}

// Rebuilds the insert on `q` from nothing, with one sqlAdd per column name and per value and a
// comma after every item but the last. FACT's marker is named :EVENT, so bindRow must bind EVENT
// for it.
void setUpInsert(zorvdb::Query& q)
{
    q.sqlClear();
    q.sqlAdd(QStringLiteral("insert into PAYMENTSCHEDULE("));
    const int n = int(std::size(kColumns));
    for (int i = 0; i < n; ++i)
        q.sqlAdd(QString::fromLatin1(kColumns[i]) + (i + 1 < n ? "," : ""));
    q.sqlAdd(QStringLiteral(") values ("));
    for (int i = 0; i < n; ++i) {
        const QString c = QString::fromLatin1(kColumns[i]);
        const char* constant = constantOf(c);
        const QString value = constant ? QString::fromLatin1(constant)
                                       : QStringLiteral(":") + (c == "FACT" ? QStringLiteral("EVENT") : c);
        q.sqlAdd(value + (i + 1 < n ? "," : ""));
    }
    q.sqlAdd(QStringLiteral(")"));
}

// Binds every column that is not a constant, by name, with a value chosen from the name. ID and
// INNERPROMISENUM take `id`, giving each row a new key. The MONTH, QUARTER and SUMMA columns,
// deltas included, take 1234.56. FACT takes a null through EVENT, and the rest take 1.
void bindRow(zorvdb::Query& q, int id)
{
    for (const char* column : kColumns) {
        const QString c = QString::fromLatin1(column);
        if (constantOf(c))
            continue;
        const QString name = c == "FACT" ? QStringLiteral("EVENT") : c;
        if (c == "ID" || c == "INNERPROMISENUM")
            q.setParam(name, qint64(id));
        else if (c.startsWith("MONTH") || c.startsWith("QUARTER") || c.startsWith("SUMMA"))
            q.setParam(name, 1234.56);
        else if (c == "FACT")
            q.setParam(name, zorvdb::Value::null());
        else
            q.setParam(name, qint64(1));
    }
}

// Runs `step` `rounds` times and returns the fastest run in milliseconds. With no rounds it
// returns 1e300.
double best(int rounds, const std::function<void()>& step)
{
    double min = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        step();
        min = std::min(min, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return min;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("karvex2026.gdb"));
    // If either step fails, the bench ends with status 1 before any connection is made.
    if (!kServer.tryRun({QStringLiteral("start")}) || !kServer.tryRun({QStringLiteral("createdb"), file, QStringLiteral("2026")})) {
        std::fprintf(stderr, "zorvdb_bench: no private server\n");
        return 1;
    }
    int status = 0;
    try {
        zorvdb::Database db;
        db.setDatabaseName(QStringLiteral("127.0.0.1/%1:%2").arg(kServer.port()).arg(file));
        db.open();
        // One transaction is shared by both queries and by all three tests; every timed round ends
        // by rolling it back.
        zorvdb::Transaction tra(db);
        zorvdb::Query schedule(db, tra), dict(db, tra);
        // Keeps rising across rounds and across both insert tests, so ids never repeat within the
        // process, even though each rollback removes the rows.
        int nextId = 1;

        // Rebuilds and rebinds the statement for every row. The rollback is inside the timed step,
        // so each round also pays for undoing its inserts.
        const double asProgram = best(rounds, [&] {
            for (int i = 0; i < rows; ++i) {
                setUpInsert(schedule);
                bindRow(schedule, nextId++);
                schedule.execSQL();
            }
            tra.rollback();
        });
        // The text is set up once per round, and only the binding happens per row.
        const double floor = best(rounds, [&] {
            setUpInsert(schedule);
            for (int i = 0; i < rows; ++i) {
                bindRow(schedule, nextId++);
                schedule.execSQL();
            }
            tra.rollback();
        });
        const QString lookUps[] = {QStringLiteral("select ID from KVSR where CODE = :code"),
                                   QStringLiteral("select ID from KCSR where CODE = :code"),
                                   QStringLiteral("select ID from KVR where CODE = :code"),
                                   QStringLiteral("select ID from KESR where CODE = :code")};
        const QString codes[] = {QStringLiteral("801"), QStringLiteral("0110120590"), QStringLiteral("244"),
                                 QStringLiteral("226")};
        // Each row puts four different texts on the same query object in turn. Every look-up must
        // find exactly one row, or DbError ends the bench.
        const double lookUp = best(rounds, [&] {
            for (int i = 0; i < rows; ++i)
                for (int k = 0; k < 4; ++k) {
                    dict.sqlClear();
                    dict.sqlAdd(lookUps[k]);
                    dict.setParam(QStringLiteral("code"), codes[k]);
                    dict.open();
                    if (dict.rowCount() != 1)
                        throw zorvdb::DbError(QStringLiteral("look-up found no single row"));
                }
            tra.rollback();
        });
        std::printf("zorvdb_bench: %d rows, best of %d rounds\n", rows, rounds);
        std::printf("  payment-schedule insert, set up per row : %8.1f ms  (%.3f ms/row)\n", asProgram,
                    asProgram / rows);
        std::printf("  payment-schedule insert, set up once    : %8.1f ms  (%.3f ms/row)\n", floor, floor / rows);
        // For example, 1200 ms with set-up per row against 1000 ms with set-up once gives (1.2 −
        // 1) × 100 = 20 %.
        std::printf("  per-row set-up overhead                 : %8.1f %%\n", (asProgram / floor - 1) * 100);
        std::printf("  4 alternating look-ups per row          : %8.1f ms  (%.3f ms/row)\n", lookUp,
                    lookUp / rows);
        // Counts prepares over all three tests and all rounds together.
        std::printf("  statements prepared                     : %d\n", db.prepareCount());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvdb_bench: %s\n", e.what());
        status = 1;
    }
    // Reached whether or not a test threw, because the catch only records the status.
    kServer.tryRun({QStringLiteral("stop")});
    return status;
}
