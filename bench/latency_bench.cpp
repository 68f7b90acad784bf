// Transfers contracts through the program's own transferTagged over a slow link: a
// delaying proxy (tests/tcpproxy) stands between the client and a private Firebird server and
// adds half the round-trip delay D to every chunk each way. For contracts of 1, 3 and 5 lines,
// whose lines share their codes or do not, at D = 0, 2 and 10 ms, it prints the round trips
// (request/answer turns seen by the proxy) and the seconds per contract, split by the kind of
// statement that caused them. Statements are prepared by a warm-up contract first, so the
// figures are those of a run in full swing.
// Usage: latency_bench [contracts per cell]
#include "app/data_module.h"
#include "bench_contracts.h"
#include "bench_support.h"
#include "common/main_controls.h"
#include "common/modal_boxes.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "import/import_log.h"
#include "import/contract_import.h"
#include "tcp_proxy.h"
#include "vws/doc_reader.h"
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

using namespace zorvdb;

namespace {

using bench::Clock;

const bench::FbServer kServer{QStringLiteral(ZV_FB_SCRIPT), QStringLiteral(ZV_BENCH_FB_ROOT), 3058};
constexpr int kYear = 2026;
constexpr int kMaxLines = 5;

// The kinds of statement the figures are split by.
enum Kind { kClassification, kGenerator, kParty, kAccount, kInsert, kStart, kCommit, kOther, kKinds };
constexpr std::array<const char*, kKinds> kKindNames{"classif.", "generator", "party", "account",
                                                     "insert", "start", "commit", "other"};

Kind kindOf(const QString& what)
{
    if (what == QLatin1String("start transaction"))
        return kStart;
    if (what == QLatin1String("commit") || what == QLatin1String("rollback"))
        return kCommit;
    if (what.contains(QLatin1String("gen_id")))
        return kGenerator;
    if (what.startsWith(QLatin1String("insert")))
        return kInsert;
    if (what.contains(QLatin1String("organizations")) || what.contains(QLatin1String("PROTOCOLREASON")) ||
        what.contains(QLatin1String("BUDGETS_S")))
        return kParty;
    if (what.contains(QLatin1String("facialacc_cls A\n where")))
        return kAccount;
    if (what.startsWith(QLatin1String("select ID from")))
        return kClassification;
    return kOther;
}

// A contract's lines: with the same codes on every line, or with codes of their own.
using bench::LineCodes;
LineCodes codesOf(bool shared, int line)
{
    if (shared)
        return {};
    const QString l = QString::number(line);
    return {QStringLiteral("90") + l, QStringLiteral("09000000") + l + u'0', QStringLiteral("90") + l,
            QStringLiteral("9") + l + u'0', QStringLiteral("9.9.") + l, QStringLiteral("2031") + l};
}

// The classifications and personal accounts the lines with codes of their own use.
void addLineCodes(const QString& name)
{
    Database db;
    db.setDatabaseName(name);
    db.open();
    Transaction tra(db);
    Query q(db, tra);
    for (int l = 0; l < kMaxLines; ++l) {
        const LineCodes c = codesOf(false, l);
        const qint64 id = 100 + l;
        const QString fact = QString(c.bfpurpcode).remove(u'.');
        for (const auto& [sql, code] : std::initializer_list<std::pair<const char*, Value>>{
                 {"insert into KVSR (ID, CODE, NAME) values (:id, :code, 'bench')", qint64(c.dirrecip.toInt())},
                 {"insert into KCSR (ID, CODE, NAME) values (:id, :code, 'bench')", c.purparticle},
                 {"insert into KVR (ID, CODE, NAME) values (:id, :code, 'bench')", qint64(c.exptype.toInt())},
                 {"insert into KESR (ID, CODE, NAME) values (:id, :code, 'bench')", c.econclass},
                 {"insert into FACT (ID, CODE, NAME) values (:id, :code, 'bench')", fact}}) {
            q.sqlClear();
            q.sqlAdd(QString::fromLatin1(sql));
            q.setParam(QStringLiteral("id"), id);
            q.setParam(QStringLiteral("code"), code);
            q.execSQL();
        }
        q.sqlClear();
        q.sqlAdd(QStringLiteral("insert into facialacc_cls (ID, org_ref, name) values (:id, 1, 'bench')"));
        q.setParam(QStringLiteral("id"), qint64(c.custLs.toInt()));
        q.execSQL();
    }
    tra.commit();
    db.close();
}

struct Split {
    std::array<qint64, kKinds> turns{};
    std::array<double, kKinds> seconds{};
    qint64 totalTurns = 0;
    double totalSeconds = 0;
};

// One module connected through the proxy for the whole benchmark, as a user's session is.
class Bench {
public:
    Bench(const QString& file, tcpproxy::TcpProxy& proxy) : proxy_(proxy)
    {
        name_ = QStringLiteral("localhost/%1:%2").arg(proxy.port()).arg(file);
        GridUpdate(grid_, 2);
        GridUpdate(log_, 1);
        controls_.contractYearItems = {QString::number(kYear)};
        controls_.contractYearIndex = 0;
    }

    // Transfers `contracts` fresh contracts of `lines` lines; the figures of the run.
    Split transfer(int contracts, int lines, bool shared, bool measured)
    {
        const QString document =
            bench::transferDocument(nextId_, contracts, lines, [shared](int l) { return codesOf(shared, l); });
        if (!loadDocumentText(dm_.XMLDocumentVWS, document))
            throw std::runtime_error("no document");
        grid_.clearDataRows();
        bench::tagContracts(grid_, nextId_, contracts);
        nextId_ += contracts;
        TransferContext ctx{dm_, dm_.XMLDocumentVWS, grid_, log_, success_, fail_, controls_, boxes_,
                            [this](int) {
                                if (!dm_.ZORVDatabase.connected()) {
                                    dm_.ZORVDatabase.setDatabaseName(name_);
                                    dm_.ZORVDatabase.open();
                                }
                            },
                            nullptr};
        Split split;
        Kind current = kOther;
        auto mark = Clock::now();
        qint64 turns = 0;
        auto close = [&](Kind next) {
            const auto now = Clock::now();
            const qint64 t = proxy_.turns();
            split.turns[current] += t - turns;
            split.seconds[current] += std::chrono::duration<double>(now - mark).count();
            turns = t;
            mark = now;
            current = next;
        };
        if (measured)
            dm_.ZORVDatabase.setStatementTrace([&](const QString& what) { close(kindOf(what)); });
        proxy_.resetTurns();
        const auto start = Clock::now();
        transferTagged(ctx);
        close(kOther);
        split.totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        split.totalTurns = proxy_.turns();
        dm_.ZORVDatabase.setStatementTrace({});
        if (success_.count != contracts)
            throw std::runtime_error(std::to_string(fail_.count) + " contracts failed: " + log_.cell(3, 1).toStdString());
        return split;
    }

private:
    tcpproxy::TcpProxy& proxy_;
    QString name_;
    bench::SilentBoxes boxes_;
    TDataModule1 dm_{boxes_};
    GridModel grid_{QStringLiteral("ContractsGrid")}, log_{QStringLiteral("LogGrid")};
    ImportCounter success_, fail_;
    MainControls controls_;
    int nextId_ = 1;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int contracts = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("latency.gdb"));
    try {
        kServer.run({QStringLiteral("start")});
        kServer.run({QStringLiteral("createdb"), file, QString::number(kYear)});
        addLineCodes(kServer.databaseName(file));
        tcpproxy::TcpProxy proxy{quint16(kServer.port())};
        Bench bench(file, proxy);

        std::printf("latency_bench: %d contracts per row through a proxy adding D ms per round trip\n", contracts);
        std::printf("  per contract: round trips and seconds; then round trips / milliseconds by kind of statement\n");
        std::printf("  %-9s %5s %4s %7s %7s |", "lines", "codes", "D", "trips", "s");
        for (const char* k : kKindNames)
            std::printf(" %12s", k);
        std::printf("\n");
        for (const bool shared : {true, false}) {
            for (const int lines : {1, 3, 5}) {
                for (const int delay : {0, 2, 10}) {
                    proxy.setRoundTripDelay(std::chrono::milliseconds(delay));
                    bench.transfer(1, lines, shared, false);  // prepares what this shape needs
                    const Split s = bench.transfer(contracts, lines, shared, true);
                    std::printf("  %-9d %5s %4d %7.1f %7.3f |", lines, shared ? "same" : "own", delay,
                                double(s.totalTurns) / contracts, s.totalSeconds / contracts);
                    for (int k = 0; k < kKinds; ++k)
                        std::printf("  %4.1f/%6.1f", double(s.turns[size_t(k)]) / contracts,
                                    1000.0 * s.seconds[size_t(k)] / contracts);
                    std::printf("\n");
                    std::fflush(stdout);
                }
            }
        }
        kServer.run({QStringLiteral("stop")});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "latency_bench: %s\n", e.what());
        kServer.run({QStringLiteral("stop")});
        return 1;
    }
    return 0;
}
