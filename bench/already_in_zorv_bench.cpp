// Times the check "already in ZORV" as a refresh runs it against a database holding 20,000
// agreements of the customer, all of them dated within the contracts' year, 5,000 of them
// matching one of 10,000 contracts:
// - the reading of the customer's agreements, which a refresh starts before it asks the web
//   service, so that it runs while the answer is on its way;
// - what is left once the answer is there: the keys of the contracts read from the contract
//   document and matched against what was read.
// The first check attaches; later ones reuse the connection, as refreshes after the first do.
// The database is fresh, on a private server (scripts/fbserver.sh) started here and stopped at
// the end. Best of several rounds.
// Usage: already_in_zorv_bench [contracts] [agreements] [rounds]
#include "bench_agreements.h"
#include "bench_support.h"
#include "import/already_in_zorv.h"
#include "import/contract_reader.h"
#include "vws/doc_reader.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

const QString kRoot = QStringLiteral(ZV_BENCH_FB_ROOT);
const int kPort = qEnvironmentVariableIntValue("ZV_BENCH_FB_PORT") ? qEnvironmentVariableIntValue("ZV_BENCH_FB_PORT")
                                                                    : 3058;
const QString kCustomerInn = QStringLiteral("7701234567");

void fbserver(const QStringList& args)
{
    if (!bench::runFbServerScript(QStringLiteral(ZV_FB_SCRIPT), kRoot, kPort, args))
        throw std::runtime_error("fbserver.sh " + args.join(u' ').toStdString() + " failed");
}

// Contract i is dated on day (i mod 28) + 1 of month (i mod 12) + 1 of 2026.
QString isoDate(int i)
{
    return QStringLiteral("2026-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
}

QString contractsXml(int contracts)
{
    QString out = QStringLiteral("<ROOT><STATUS>OK</STATUS><MESSAGE><CONTRACTS>");
    for (int i = 1; i <= contracts; ++i)
        out += QStringLiteral("<CONTRACT ID=\"%1\"><DOC_NUMBER>К-%1</DOC_NUMBER><DOC_DATE>%2</DOC_DATE>"
                              "<SUPP_INN>7712345678</SUPP_INN></CONTRACT>")
                   .arg(i)
                   .arg(isoDate(i));
    return out + QStringLiteral("</CONTRACTS></MESSAGE></ROOT>");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int contracts = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int agreements = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    const int matching = std::min(contracts / 2, agreements / 2);

    try {
        fbserver({QStringLiteral("start")});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("karvex2026.gdb"));
        fbserver({QStringLiteral("createdb"), file, QStringLiteral("2026")});
        const QString name = QStringLiteral("localhost/%1:%2").arg(kPort).arg(file);
        bench::fillAgreements(
            name, agreements, matching, kCustomerInn.toLongLong(), [](int k) { return QStringLiteral("К-%1").arg(k); },
            [](int k) { return 20260000 + (k % 12 + 1) * 100 + k % 28 + 1; });

        pugi::xml_document doc;
        if (!loadDocumentText(doc, contractsXml(contracts)))
            throw std::runtime_error("no document");

        AlreadyInZorvCheck check;
        double firstMs = 0, readBest = 1e9, matchBest = 1e9;
        int found = 0;
        for (int round = 0; round <= rounds; ++round) {
            const double readMs = bench::millisecondsOf([&] {
                check.startReading(name, kCustomerInn);
                while (!check.readingDone())
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            });
            std::optional<QHash<QString, ContractPresence::Found>> result;
            const double matchMs = bench::millisecondsOf(
                [&] { result = check.finish(contractList(doc), DirectWait::instance(), QString()); });
            if (!result)
                throw std::runtime_error("the check could not run");
            found = int(result->size());
            if (round == 0) {
                firstMs = readMs;  // with the attach
                continue;
            }
            readBest = std::min(readBest, readMs);
            matchBest = std::min(matchBest, matchMs);
        }
        check.close();
        fbserver({QStringLiteral("stop")});

        std::printf("already in ZORV: %d contracts against %d agreements of the customer, %d found\n", contracts,
                    agreements, found);
        std::printf("  reading the agreements     %8.1f ms (during the web exchange; connection kept)\n", readBest);
        std::printf("  first reading, with attach %8.1f ms\n", firstMs);
        std::printf("  left after the answer      %8.1f ms (the contracts' keys matched; best of %d)\n", matchBest,
                    rounds);
        return found == matching ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "already_in_zorv_bench: %s\n", e.what());
        fbserver({QStringLiteral("stop")});
        return 1;
    }
}
