// Times what the check "already in ZORV" adds to "Обновить" as the user sees it. The main
// window's operations run against the fake web service (tests/fakevws, HTTPS on 127.0.0.1)
// serving 10,000 contracts of the year and against a database holding 20,000 agreements of the
// customer, all dated within the contracts' year, 5,000 of them the contracts' own. Each round
// makes the plain refresh (web exchange, answer, grid) and then the window's refresh, which
// also marks the contracts already in the database; the difference (wall clock, between the best
// and the median times and within each round) is the check's cost. The first round opens the
// check's connection: it is shown on its own and left out of the figures.
// The database is fresh, on a private server (scripts/fbserver.sh) started here and stopped at
// the end, reached by the program's own name for it (localhost:C:\...\karvexYYYY.gdb). Here the
// service and the database server share the machine with the program, so the reading the check
// does in the background competes with the refresh for the processor; the rounds are many
// because that makes single figures swing.
// Usage: refresh_check_bench [contracts] [agreements] [rounds]
#include "app/contracts_refresh.h"
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/zorv_location.h"
#include "bench_agreements.h"
#include "bench_contracts.h"
#include "bench_support.h"
#include "fake_vws_test_env.h"
#include "grids/grid_operations.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kYear = 2024;  // the year of bench_contracts.h's contracts
const QString kCustomerInn = QStringLiteral("7701234567");
const QString kUser = QStringLiteral("IVANOV");
const QString kPassword = QStringLiteral("секрет");

// Contract i is dated on day (i mod 28) + 1 of month (i mod 12) + 1 of the year.
int monthOf(int i) { return i % 12 + 1; }
int dayOf(int i) { return i % 28 + 1; }
int zorvDateOf(int i) { return kYear * 10000 + monthOf(i) * 100 + dayOf(i); }
QByteArray isoDateOf(int i)
{
    return QStringLiteral("%1-%2-%3")
        .arg(kYear)
        .arg(monthOf(i), 2, 10, QLatin1Char('0'))
        .arg(dayOf(i), 2, 10, QLatin1Char('0'))
        .toLatin1();
}

// The contract document the service hands out for the year and the customer.
QByteArray contractsDocument(int contracts)
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RESULT>\n <STATUS>OK</STATUS>\n <MESSAGE>\n  <CONTRACTS>\n";
    doc.reserve(qsizetype(contracts) * 1800 + 4096);
    for (int i = 1; i <= contracts; ++i)
        bench::appendContract(doc, i, isoDateOf(i));
    return doc + "  </CONTRACTS>\n </MESSAGE>\n</RESULT>\n";
}

// Any box means the run met something it did not expect.
class CountingBoxes : public bench::SilentBoxes {
public:
    int shown = 0;
    void message(Icon icon, const QString& text, const QString& caption) override
    {
        ++shown;
        SilentBoxes::message(icon, text, caption);
    }
};

int markedRows(const MainLogic& logic)
{
    int n = 0;
    for (int r = 1; r <= logic.contractsGrid.dataRowCount(); ++r)
        n += logic.presence.isMarked(logic.contractsGrid.cell(ContractsColumn::ContractId, r)) ? 1 : 0;
    return n;
}

void requireRefreshed(const MainLogic& logic, const CountingBoxes& boxes, int contracts)
{
    if (boxes.shown > 0 || !logic.controls.contractImportEnabled || logic.contractsGrid.dataRowCount() != contracts)
        throw std::runtime_error("the refresh did not bring every contract");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv)
{
    // The client takes the default port of names such as localhost:C:\... from the root's
    // firebird.conf, so the program's own database name reaches the private server.
    qputenv("FIREBIRD", QByteArray(ZV_BENCH_FB_ROOT));
    QCoreApplication app(argc, argv);
    const int contracts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int agreements = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    const int matching = std::min(contracts / 2, agreements / 2);

    const bench::FbServer server{QStringLiteral(ZV_FB_SCRIPT), QStringLiteral(ZV_BENCH_FB_ROOT), 3059};
    try {
        server.run({QStringLiteral("start")});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("karvex%1.gdb").arg(kYear));
        server.run({QStringLiteral("createdb"), file, QString::number(kYear)});
        server.run({QStringLiteral("alias"), ZorvLocation::defaultDirectory() + QStringLiteral("karvex%1.gdb").arg(kYear),
                    file});
        bench::fillAgreements(
            server.databaseName(file), agreements, matching, kCustomerInn.toLongLong(),
            [](int k) { return QString::fromLatin1(bench::contractNumber(k)); }, zorvDateOf);

        FakeVwsTestEnv env;
        env.server().addAccount(kUser, kPassword);
        env.server().putContractDocument(QString::number(kYear), kCustomerInn, contractsDocument(contracts));

        CountingBoxes boxes;
        TDataModule1 dataModule{boxes};
        MainLogic logic{dataModule, boxes, [] { return kYear; }};
        logic.FormCreate();
        if (boxes.shown > 0 || logic.controls.customerInn != kCustomerInn)
            throw std::runtime_error("the start-up did not settle on the database and the customer");
        logic.session().logIn(kUser, kPassword);
        logic.VelmarAuthEvent();

        std::vector<double> plain, checked;
        double firstPlain = 0, firstChecked = 0;
        int found = 0;
        for (int round = 0; round <= rounds; ++round) {
            const double plainMs = bench::millisecondsOf(
                [&] { refreshContracts(dataModule, boxes, logic.contractsGrid, logic.controls); });
            requireRefreshed(logic, boxes, contracts);
            const double checkedMs = bench::millisecondsOf([&] { logic.ContractsUpdateBtnClick(); });
            requireRefreshed(logic, boxes, contracts);
            found = markedRows(logic);
            if (found != matching) {
                std::fprintf(stderr, "refresh_check_bench: %d contracts marked, %d expected\n", found, matching);
                logic.FormClose();
                server.run({QStringLiteral("stop")});
                return 1;
            }
            if (round == 0) {
                firstPlain = plainMs;
                firstChecked = checkedMs;
                continue;
            }
            plain.push_back(plainMs);
            checked.push_back(checkedMs);
        }
        logic.FormClose();
        server.run({QStringLiteral("stop")});

        std::printf("refresh_check_bench: %d contracts, %d agreements of the customer, %d found; %d rounds\n",
                    contracts, agreements, found, rounds);
        std::printf("  %-30s %10s %10s\n", "", "best", "median");
        std::printf("  %-30s %7.1f ms %7.1f ms\n", "refresh without the check", best(plain), median(plain));
        std::printf("  %-30s %7.1f ms %7.1f ms\n", "refresh with the check", best(checked), median(checked));
        std::printf("  %-30s %7.1f ms %7.1f ms (goal: at most 50 ms)\n", "what the check adds",
                    best(checked) - best(plain), median(checked) - median(plain));
        std::vector<double> paired;  // each round's own difference, less swayed by a busy machine
        for (size_t r = 0; r < plain.size(); ++r)
            paired.push_back(checked[r] - plain[r]);
        std::printf("  %-30s %18.1f ms (median of the rounds' own)\n", "", median(paired));
        std::printf("  first refresh: %.1f ms without the check, %.1f ms with it (opens its connection)\n",
                    firstPlain, firstChecked);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "refresh_check_bench: %s\n", e.what());
        server.tryRun({QStringLiteral("stop")});
        return 1;
    }
}
