// Peak resident memory of a refresh of the contracts grid: the answer to the contracts query
// arrives as the transport hands it over (its bytes, as received), and the module's own refresh
// (refreshContracts: loading the answer, decoding and parsing the contract document,
// filling the grid) runs on it. Each size runs in a process of its own, one after the other, so
// that each peak is that refresh's own; the answer is built in pieces beforehand, so building it
// never holds more than the answer itself. Prints the peaks next to the goals.
// Usage: refresh_memory_bench [contracts ...]      (default 10000 50000 100000)
#include "app/contracts_refresh.h"
#include "bench_contracts.h"
#include "bench_support.h"
#include "common/main_controls.h"
#include "common/modal_boxes.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "tests/support/prepared_answer.h"
#include "vws/vws_client.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using bench::peakMegabytes;

// One refresh in this process; prints "<contracts> <answer MB> <before MB> <peak MB> <seconds>".
int refreshOnce(int contracts)
{
    qint64 documentBytes = 0;
    QByteArray answer = bench::contractsAnswer(contracts, documentBytes);
    const qint64 answerBytes = answer.size();
    bench::SilentBoxes boxes;
    VwsClient dm(boxes, std::make_unique<PreparedAnswer>(std::move(answer)));
    answer = QByteArray();
    GridModel grid(QStringLiteral("ContractsGrid"));
    GridUpdate(grid, 2);
    MainControls controls;
    controls.contractYearItems = {QStringLiteral("2024")};
    controls.contractYearIndex = 0;
    controls.customerInn = QStringLiteral("7701234567");
    const double before = peakMegabytes();
    const auto start = std::chrono::steady_clock::now();
    refreshContracts(dm, boxes, grid, controls);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (grid.dataRowCount() != contracts) {
        std::fprintf(stderr, "refresh_memory_bench: %d rows instead of %d\n", grid.dataRowCount(), contracts);
        return 1;
    }
    std::printf("%d %.1f %.1f %.1f %.3f\n", contracts, double(answerBytes) / 1048576.0, before, peakMegabytes(),
                seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--one"))
        return refreshOnce(args[1].toInt());

    QList<int> sizes;
    for (const QString& a : args)
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {10000, 50000, 100000};

    std::printf("refresh_memory_bench: peak resident memory of one refresh, three lines per contract\n");
    std::printf("  %9s %10s %12s %10s %9s   %s\n", "contracts", "answer MB", "before MB", "peak MB", "seconds",
                "goals");
    for (const int n : sizes) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        one.start(app.applicationFilePath(), {QStringLiteral("--one"), QString::number(n)});
        if (!one.waitForFinished(-1) || one.exitCode() != 0) {
            std::fprintf(stderr, "refresh_memory_bench: the run of %d contracts failed\n", n);
            return 1;
        }
        int contracts = 0;
        double answerMb = 0, before = 0, peak = 0, seconds = 0;
        const QByteArray line = one.readAllStandardOutput();
        if (std::sscanf(line.constData(), "%d %lf %lf %lf %lf", &contracts, &answerMb, &before, &peak, &seconds) != 5)
            return 1;
        // 150 MB for 10,000 contracts, 1 GB for 100,000; for any answer 3x its size plus 100 MB.
        const double sized = contracts == 10000 ? 150.0 : contracts == 100000 ? 1024.0 : 0.0;
        const double scaled = 3 * answerMb + 100;
        QByteArray verdict;
        if (sized > 0)
            verdict += QByteArray("<= ") + QByteArray::number(sized, 'f', 0) + " MB " + (peak <= sized ? "met" : "NOT met") + ", ";
        verdict += QByteArray("<= 3 x answer + 100 = ") + QByteArray::number(scaled, 'f', 0) + " MB " +
                   (peak <= scaled ? "met" : "NOT met");
        std::printf("  %9d %10.1f %12.1f %10.1f %9.3f   %s\n", contracts, answerMb, before, peak, seconds,
                    verdict.constData());
        std::fflush(stdout);
    }
    return 0;
}
