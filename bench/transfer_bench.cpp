// Times the transfer of many contracts (agreement and three payment-schedule lines each) through
// the program's own transferTagged, against the floor: the same statements in the same
// order on the client API's lowest layer, each prepared once with only its parameters changing,
// a commit per contract. Each side writes into a fresh database of its own on a private server
// (scripts/fbserver.sh), started here and stopped at the end.
// The machine is shared, so each side runs several rounds, alternating, on fresh databases, and
// the best round counts; the client's own CPU time is printed beside it.
// Usage: transfer_bench [contracts] [lines] [rounds]
#include "app/data_module.h"
#include "bench_contracts.h"
#include "bench_support.h"
#include "common/main_controls.h"
#include "common/modal_boxes.h"
#include "common/win1251.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "import/import_log.h"
#include "import/agreement_row.h"
#include "import/contract_import.h"
#include "import/contract_parties.h"
#include "import/payment_schedule.h"
#include "vws/doc_reader.h"
#include "zorvdb/fb_api.h"
#include "zorvdb/param_rewriter.h"
#include "zorvdb/prepared_statement.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace zorvdb;
using namespace Firebird;

namespace {

using bench::Clock;

// Every database this bench makes, attaches to, counts or drops goes through this one server
// object. Start and stop run once in main, and createdb and dropdb run twice in every round.
const bench::FbServer kServer{QStringLiteral(ZV_FB_SCRIPT), QStringLiteral(ZV_BENCH_FB_ROOT), 3057};
// The budget year. The program side reads it from the year control, the floor binds it to the
// budget look-up, and main passes it to createdb, so both sides look for the current budget of the
// same year.
constexpr int kYear = 2026;

// Processor time of this process as std::clock reports it. Its difference across a run is the
// client's own work, beside the wall time.
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Runs the program's transfer into `file` and returns its wall seconds, leaving its CPU seconds in
// `cpu`. Loading the document and filling the grids happen before the clocks start, so only
// transferTagged is timed. It throws when any contract did not succeed.
double programSeconds(const QString& file, int contracts, int lines, double& cpu)
{
    bench::SilentBoxes boxes;
    TDataModule1 dm(boxes);
    // The document and the grid's tags are built from the same first argument and `contracts`, so
    // the tagged rows and the document's contracts line up.
    if (!loadDocumentText(dm.XMLDocumentVWS, bench::transferDocument(1, contracts, lines)))
        throw std::runtime_error("no document");
    GridModel grid(QStringLiteral("ContractsGrid")), log(QStringLiteral("LogGrid"));
    GridUpdate(grid, 2);
    GridUpdate(log, 1);
    bench::tagContracts(grid, 1, contracts);
    // Filled by the transfer; success.count must equal `contracts` afterwards.
    ImportCounter success, fail;
    MainControls controls;
    controls.contractYearItems = {QString::number(kYear)};
    controls.contractYearIndex = 0;
    // The callback closes the module's database and reopens it on this round's file, so the
    // transfer writes into the fresh database made for it. The int it receives is ignored.
    TransferContext ctx{dm, dm.XMLDocumentVWS, grid, log, success, fail, controls, boxes,
                        [&](int) {
                            dm.ZORVDatabase.close();
                            dm.ZORVDatabase.setDatabaseName(kServer.databaseName(file));
                            dm.ZORVDatabase.open();
                        },
                        nullptr};
    // Both clocks start only after all set-up, so whatever the callback does when the transfer
    // calls it is counted, but building the document is not.
    const double cpu0 = cpuSeconds();
    const auto start = Clock::now();
    transferTagged(ctx);
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    cpu = cpuSeconds() - cpu0;
    // A failed contract would make the comparison meaningless, so the run throws with the fail
    // count and a log grid cell. main prints that message and stops the server.
    if (success.count != contracts)
        throw std::runtime_error("program: " + std::to_string(fail.count) + " contracts failed: " +
                                 log.cell(3, 1).toStdString());
    return s;
}

// ---- The floor: zorvdb's lowest layer, every statement prepared once. ----

BoundArg arg(const Value& v)
{
    // Only the kind and the one field matching it are set. Any other kind, such as null, carries
    // its kind alone. Text goes as Windows-1251 bytes, the character set attach asks the server
    // for.
    BoundArg a;
    a.kind = v.kind();
    if (v.kind() == Value::Kind::Int)
        a.i = v.toInt64();
    else if (v.kind() == Value::Kind::Double)
        a.d = v.toDouble();
    else if (v.kind() == Value::Kind::Text)
        a.bytes = toWin1251(v.toString());
    return a;
}

// A statement prepared once, at construction, and reused. Each call only rebinds arguments into
// the same input buffer and fetches into the same row buffer.
class FloorStatement {
public:
    FloorStatement(IAttachment* att, ITransaction* tra, const QString& sql)
    {
        // Named markers are rewritten to positional ones, and names_ keeps their order. Arguments
        // must therefore come in marker order and be as many as paramCount().
        const RewrittenSql r = rewriteParams(sql);
        names_ = r.names;
        ps_ = std::make_unique<PreparedStatement>(att, tra, sql, r.text, int(r.names.size()));
        // Sized once to the output row's length; every fetch in select writes into it.
        row_.resize(ps_->outputLength());
    }
    int paramCount() const { return int(names_.size()); }

    // Opens with these arguments (in marker order), fetches every row; returns the row count and
    // leaves the first row's first column in `first`.
    int select(ITransaction* tra, const std::vector<BoundArg>& args, qint64* first = nullptr)
    {
        ps_->bind(args);
        fb::Status st;
        IResultSet* rs = ps_->statement()->openCursor(st.get(), tra, ps_->inputMetadata(), ps_->inputBuffer(),
                                                      ps_->outputMetadata(), 0);
        st.check();
        int rows = 0;
        // Every row is fetched even when only the first is wanted. Column 0 of the first row is
        // read only when `first` is given, so a select without rows leaves the caller's value
        // untouched.
        while (rs->fetchNext(st.get(), row_.data()) == IStatus::RESULT_OK) {
            if (rows++ == 0 && first)
                *first = ps_->read(0, row_.data()).toInt64();
        }
        // The loop also ends on a status other than RESULT_OK, and this check throws if that was
        // an error rather than the end of the rows.
        st.check();
        rs->close(st.get());
        st.check();
        return rows;
    }
    // For statements with no output, such as the inserts: the output metadata and buffer are null.
    void execute(ITransaction* tra, const std::vector<BoundArg>& args)
    {
        ps_->bind(args);
        fb::Status st;
        ps_->statement()->execute(st.get(), tra, ps_->inputMetadata(), ps_->inputBuffer(), nullptr, nullptr);
        st.check();
    }

private:
    QStringList names_;
    std::unique_ptr<PreparedStatement> ps_;
    std::vector<unsigned char> row_;
};

// The caller owns the returned attachment and must detach it.
IAttachment* attach(const QString& name)
{
    fb::Status st;
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(st.get(), isc_dpb_user_name, "SYSDBA");
    dpb->insertString(st.get(), isc_dpb_password, "quillbark");
    dpb->insertString(st.get(), isc_dpb_lc_ctype, "WIN1251");
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, 1);
    // All the DPB inserts share one status, so a single check after them covers them all.
    st.check();
    IProvider* provider = fb::master()->getDispatcher();
    const QByteArray n = name.toUtf8();
    IAttachment* att = provider->attachDatabase(st.get(), n.constData(), dpb->getBufferLength(st.get()),
                                                dpb->getBuffer(st.get()));
    // The provider and the DPB are released before the attach's status is checked, so they go even
    // when attaching failed and check throws.
    provider->release();
    dpb->dispose();
    st.check();
    return att;
}

// Writes the same kinds of rows as the program side, into `file`, with statements prepared once
// before the loop. The clocks start before attaching, so attaching and preparing count in the
// floor's time. Returns wall seconds and leaves CPU seconds in `cpu`.
double floorSeconds(const QString& file, int contracts, int lines, double& cpu)
{
    const double cpu0 = cpuSeconds();
    const auto start = Clock::now();
    IAttachment* att = attach(kServer.databaseName(file));
    fb::Status st;
    // One transaction at a time: after each contract it is committed and a new one is started. The
    // last one, which holds nothing, is rolled back at the end.
    ITransaction* tra = att->startTransaction(st.get(), 0, nullptr);
    st.check();

    const QString supplier = QStringLiteral(
        "select T.id org_id, A.id acc_id\n from organizations T\n left outer join org_accounts A on A.org_ref = T.ID\n"
        " where T.inn = :inn\n and T.INN20 = :kpp\n and A.acc = :acc\n and A.closed = 0");
    const QString customer = QStringLiteral(
        "select T.id org_id, A.id acc_id\n from organizations T\n left outer join facialacc_cls A on A.org_ref = T.ID\n"
        " where T.inn = :inn\n and T.INN20 = :kpp\n and A.ID = :facial");
    // Every statement is prepared under the first transaction. Each select and execute takes the
    // transaction of the moment, so the same prepared statements serve the later transactions too.
    FloorStatement sSupplier(att, tra, supplier), sCustomer(att, tra, customer),
        sReason(att, tra, QStringLiteral("select ID from PROTOCOLREASON where NAME = :val")),
        sBudget(att, tra, QStringLiteral("select ID from BUDGETS_S where AYEAR = :y and CURRENTBUDGET = 1")),
        sGenId(att, tra, QStringLiteral("select gen_id(g_Shared,1) id from RDB$DATABASE")),
        sGenCntr(att, tra, QStringLiteral("select gen_id(g_agreementnumber,1) id from RDB$DATABASE")),
        sGenPromise(att, tra, QStringLiteral("select gen_id(g_budgetpromisenumber,1) id from RDB$DATABASE")),
        sAgreement(att, tra, agreementInsertLines().join(u'\n')),
        sKvsr(att, tra, QStringLiteral("select ID from KVSR where CODE = :code")),
        sKcsr(att, tra, QStringLiteral("select ID from KCSR where CODE = :code")),
        sKvr(att, tra, QStringLiteral("select ID from KVR where CODE = :code")),
        sKesr(att, tra, QStringLiteral("select ID from KESR where CODE = :code")),
        sFact(att, tra, QStringLiteral("select ID from FACT where CODE = :code")),
        sFacial(att, tra, QStringLiteral("select A.id acc_id\n from facialacc_cls A\n where A.org_ref = :agn\n and A.ID = :facial")),
        sLine(att, tra, paymentScheduleInsertLines().join(u'\n'));

    // These arguments are the same for every contract, so they are converted once. The per-line
    // look-ups below build their argument vectors on each call.
    const std::vector<BoundArg> supplierArgs{arg(QStringLiteral("7712345678")), arg(QStringLiteral("771201001")),
                                             arg(QStringLiteral("40702810400000000001"))};
    const std::vector<BoundArg> customerArgs{arg(QStringLiteral("7701234567")), arg(QStringLiteral("770101001")),
                                             arg(qint64(20301))};
    const std::vector<BoundArg> reasonArgs{arg(protocolReasonName(QStringLiteral("4")))};
    const std::vector<BoundArg> budgetArgs{arg(qint64(kYear))};
    const std::vector<BoundArg> none;
    // Sized from each rewritten statement's marker count. The fill below writes one element per
    // marker, in marker order.
    std::vector<BoundArg> agreement(size_t(sAgreement.paramCount()));
    std::vector<BoundArg> line(size_t(sLine.paramCount()));

    for (int i = 1; i <= contracts; ++i) {
        qint64 org = 0, id = 0, cntr = 0, budget = 0, reason = 0;
        sSupplier.select(tra, supplierArgs, &org);
        sCustomer.select(tra, customerArgs, &org);
        sReason.select(tra, reasonArgs, &reason);
        sBudget.select(tra, budgetArgs, &budget);
        // Each contract draws a new id from g_Shared and a new number from g_agreementnumber. The
        // id is the agreement's first value and later every line's AGREEMENTREF.
        sGenId.select(tra, none, &id);
        sGenCntr.select(tra, none, &cntr);
        size_t k = 0;
        // The values in the agreement insert's marker order. The contract number and the last
        // numbered text carry `i`, so each contract's text differs: contract 7 gets К-7.
        for (const Value& v :
             {Value(id), Value(3609.0), Value(QStringLiteral("К-%1").arg(i)), Value(20260315), Value(20260316),
              Value(20261231), Value(qint64(2)), Value(qint64(1)), Value(qint64(11)), Value(7701234567.0),
              Value(7712345678.0), Value(QStringLiteral("770101001")), Value(QStringLiteral("771201001")),
              Value(QStringLiteral("ГБУ «Городская поликлиника № 1»")), Value(QStringLiteral("ООО «Альфа-Снаб»")),
              Value(qint64(20301)), Value(cntr), Value(3609.0), Value(250401),
              Value(QStringLiteral("Поставка перчаток медицинских")), Value(qint64(3)), Value(reason),
              Value(budget), Value(QStringLiteral("0373200000126%1").arg(i)), Value(QStringLiteral("02")),
              Value(20260320)})
            agreement[k++] = arg(v);
        sAgreement.execute(tra, agreement);
        // Each line repeats the six look-ups and draws its own id from g_Shared and its own
        // promise number.
        for (int l = 0; l < lines; ++l) {
            qint64 kvsr = 0, kcsr = 0, kvr = 0, kesr = 0, fact = 0, ls = 0, lineId = 0, promise = 0;
            sKvsr.select(tra, {arg(qint64(801))}, &kvsr);
            sKcsr.select(tra, {arg(QStringLiteral("0110120590"))}, &kcsr);
            sKvr.select(tra, {arg(qint64(244))}, &kvr);
            sKesr.select(tra, {arg(QStringLiteral("226"))}, &kesr);
            sFact.select(tra, {arg(QStringLiteral("123"))}, &fact);
            sFacial.select(tra, {arg(qint64(1)), arg(qint64(20301))}, &ls);
            sGenId.select(tra, none, &lineId);
            sGenPromise.select(tra, none, &promise);
            // Marker order: ID, KFSR, KESR, KVSR, KCSR, KVR, MONTH01-12, SUMMA, EVENT, FACIALACC_CLS,
            // INNERPROMISENUM, QUARTER1-4, four later years, MONTH deltas, QUARTER deltas, SUMMADELTA,
            // four later-year deltas, AGREEMENTREF, BUDGETREF.
            k = 0;
            // put writes at k and moves it on. k was reset to 0 just above, after the agreement
            // fill left it at that statement's count.
            auto put = [&](const Value& v) { line[k++] = arg(v); };
            for (const Value& v : {Value(lineId), Value(qint64(901)), Value(kesr), Value(kvsr), Value(kcsr), Value(kvr)})
                put(v);
            for (int m = 0; m < 12; ++m)
                put(100.25);
            put(1203.0);
            put(fact);
            put(ls);
            put(promise);
            for (int q = 0; q < 4; ++q)
                put(300.75);
            for (int y = 0; y < 4; ++y)
                put(0.0);
            for (int m = 0; m < 12; ++m)
                put(100.25);
            for (int q = 0; q < 4; ++q)
                put(300.75);
            put(1203.0);
            for (int y = 0; y < 4; ++y)
                put(0.0);
            // AGREEMENTREF takes this contract's agreement id, tying every line to it. BUDGETREF
            // takes the budget found for kYear.
            put(id);
            put(budget);
            sLine.execute(tra, line);
        }
        // One commit per contract, then a fresh transaction for the next one.
        tra->commit(st.get());
        st.check();
        tra = att->startTransaction(st.get(), 0, nullptr);
        st.check();
    }
    // The clocks stop before the final rollback and detach, so closing is not timed, though
    // attaching was.
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    cpu = cpuSeconds() - cpu0;
    tra->rollback(st.get());
    att->detach(st.get());
    return s;
}

// Counts the rows of `table` in `file` through an attachment of its own. The table name is pasted
// into the SQL text, and main passes only fixed names.
int countOf(const QString& file, const char* table)
{
    IAttachment* att = attach(kServer.databaseName(file));
    fb::Status st;
    ITransaction* tra = att->startTransaction(st.get(), 0, nullptr);
    FloorStatement q(att, tra, QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    qint64 n = 0;
    q.select(tra, {}, &n);
    tra->commit(st.get());
    att->detach(st.get());
    return int(n);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Defaults are 1000 contracts, 3 lines and 3 rounds. atoi gives 0 for text that is not a
    // number; rounds is held to at least 1, so the minima below always get a real value.
    const int contracts = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 3;
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    QTemporaryDir dir;
    try {
        kServer.run({QStringLiteral("start")});
        const QString programDb = QDir(dir.path()).filePath(QStringLiteral("program.gdb"));
        const QString floorDb = QDir(dir.path()).filePath(QStringLiteral("floor.gdb"));
        std::printf("transfer_bench: %d contracts of %d lines each, best of %d rounds\n", contracts, lines, rounds);
        // 1e300 lies above any real time, so std::min replaces it in the first round.
        double program = 1e300, floor = 1e300, programCpu = 1e300, floorCpu = 1e300;
        for (int round = 0; round < rounds; ++round) {
            // Both databases are made afresh each round and dropped at its end, so every round
            // starts from the same state and neither side sees the other's rows.
            kServer.run({QStringLiteral("createdb"), programDb, QString::number(kYear)});
            kServer.run({QStringLiteral("createdb"), floorDb, QString::number(kYear)});
            double cpu = 0;
            // The program runs before the floor in every round. One `cpu` variable serves both and
            // is folded into its minimum right after each call. Each minimum is taken separately,
            // so the best wall time and the best CPU time may come from different rounds.
            program = std::min(program, programSeconds(programDb, contracts, lines, cpu));
            programCpu = std::min(programCpu, cpu);
            floor = std::min(floor, floorSeconds(floorDb, contracts, lines, cpu));
            floorCpu = std::min(floorCpu, cpu);
            // Both sides must have written the same number of agreements and schedule lines, or
            // the comparison stops with an error.
            for (const char* table : {"AGREEMENTS", "PAYMENTSCHEDULE"})
                if (countOf(programDb, table) != countOf(floorDb, table))
                    throw std::runtime_error(std::string("different row counts in ") + table);
            kServer.run({QStringLiteral("dropdb"), programDb});
            kServer.run({QStringLiteral("dropdb"), floorDb});
        }
        std::printf("  program (transferTagged)          : %8.3f s  %8.1f contracts/s  client CPU %.3f s\n", program,
                    contracts / program, programCpu);
        std::printf("  floor (prepared once, same order) : %8.3f s  %8.1f contracts/s  client CPU %.3f s\n", floor,
                    contracts / floor, floorCpu);
        std::printf("  program / floor                   : %8.2f\n", program / floor);
        kServer.run({QStringLiteral("stop")});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "transfer_bench: %s\n", e.what());
        // stop is tried on the error path too, even when start itself threw.
        kServer.run({QStringLiteral("stop")});
        return 1;
    }
    return 0;
}
