// Times the processing of the contracts query's answer once it has arrived: loading the answer,
// base64 decoding, parsing the contract document, filling the contracts grid; and the process's
// peak memory. Prints milliseconds per stage (best of several rounds) and megabytes.
// Usage: contracts_bench [contracts] [rounds]
#include "app/contracts_refresh.h"
#include "bench_contracts.h"
#include "bench_support.h"
#include "common/main_controls.h"
#include "common/modal_boxes.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "tests/support/prepared_answer.h"
#include "vws/contract_document.h"
#include "vws/doc_reader.h"
#include "vws/vws_client.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

using bench::millisecondsOf;
using bench::peakMegabytes;

}  // namespace

int main(int argc, char** argv)
{
    // std::atoi gives 0 for text that is not a number, and std::max then raises it to 1. So "abc"
    // or "-5" means one contract, and a missing argument means 10000.
    const int contracts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    bench::SilentBoxes boxes;
    // A reference to the transport is taken before the pointer is moved into the client. Each
    // round then sets arrived.body to the same answer through that reference, after the pointer
    // itself has been handed over.
    auto transport = std::make_unique<PreparedAnswer>();
    PreparedAnswer& arrived = *transport;
    VwsClient dm(boxes, std::move(transport));
    qint64 documentBytes = 0;
    // documentBytes is filled through its reference and is only used for the printed document
    // size.
    const QByteArray answer = bench::contractsAnswer(contracts, documentBytes);
    // The baseline is read after the answer has been built. The "before" figure therefore already
    // includes the answer's own bytes.
    const double baseline = peakMegabytes();

    GridModel grid(QStringLiteral("ContractsGrid"));
    GridUpdate(grid, 2);
    MainControls controls;

    // The stages one by one, as ProcessContractsResponse runs them. The first round meets
    // memory that the process has never touched, as the program does when an answer arrives.
    struct Stages {
        double answer = 0, decode = 0, parse = 0, grid = 0;
    };
    // Each call empties the grid first, so rows do not pile up across rounds. The stages run in
    // the order the comment above gives, because each one reads what the one before it left.
    auto runStages = [&] {
        Stages t;
        DeleteAllRows(grid);
        dm.CreateContractsRequest(QStringLiteral("2024"), QStringLiteral("7701234567"));
        arrived.body = answer;
        t.answer = millisecondsOf([&] { dm.DoRequest(); });
        // The encoded contract document sits at RESULT-level path
        // XPAYLOAD/XARGUMENTS/XARGUMENT/VALUE of the loaded answer.
        const pugi::xml_node value = dm.XMLDocumentVWS.document_element()
                                         .child("XPAYLOAD").child("XARGUMENTS").child("XARGUMENT").child("VALUE");
        ContractDocumentBytes bytes;
        t.decode = millisecondsOf([&] { bytes = decodeContractDocument(requiredTextBytes(value, "VALUE")); });
        // The decoded bytes are moved into the parse, so a fresh ContractDocumentBytes is declared
        // on every round.
        t.parse = millisecondsOf([&] { parseContractDocument(dm.XMLDocumentVWS, std::move(bytes)); });
        // The rows' source is looked up only after parsing, as the first child of MESSAGE in the
        // client's document.
        const pugi::xml_node list = childAt(requiredChild(dm.XMLDocumentVWS.document_element(), "MESSAGE"), 0);
        t.grid = millisecondsOf([&] { appendContractRows(grid, list); });
        return t;
    };
    const Stages first = runStages();
    // Peak memory is read once, right after the first round. Later rounds can only leave it equal
    // or higher, and they are not reported.
    const double peak = peakMegabytes();
    Stages best = first;
    for (int round = 1; round < rounds; ++round) {
        const Stages t = runStages();
        // Each stage keeps its own minimum, so the best figures may come from different rounds.
        // For example, round 1 with decode 10 and parse 20, and round 2 with decode 12 and parse
        // 18, give a best of 10 + 18 = 28, lower than either round's 30.
        best = {std::min(best.answer, t.answer), std::min(best.decode, t.decode), std::min(best.parse, t.parse),
                std::min(best.grid, t.grid)};
    }

    // The whole processing through the client's own operations, applied as the window does.
    double bestTotal = 1e18;
    // Every round counts here, including the first; only the minimum total is kept.
    for (int round = 0; round < rounds; ++round) {
        DeleteAllRows(grid);
        dm.CreateContractsRequest(QStringLiteral("2024"), QStringLiteral("7701234567"));
        arrived.body = answer;
        // The timed span covers both loading the answer and applying the processed outcome to the
        // grid and controls.
        bestTotal = std::min(bestTotal, millisecondsOf([&] {
            dm.DoRequest();
            applyContractsOutcome(dm.ProcessContractsResponse(), boxes, grid, controls);
        }));
    }
    // Only the last round's result is checked. A wrong row count or a disabled import button ends
    // the run with status 1 before any figures are printed.
    if (grid.dataRowCount() != contracts || !controls.contractImportEnabled) {
        std::fprintf(stderr, "contracts_bench: the refresh did not fill the grid (%d rows)\n", grid.dataRowCount());
        return 1;
    }

    // Sizes are divided by 1048576, so 2097152 bytes print as 2.0 MB.
    std::printf("contracts_bench: %d contracts, 3 lines each: document %.1f MB, answer %.1f MB (%d rounds)\n", contracts,
                double(documentBytes) / 1048576.0, double(answer.size()) / 1048576.0, rounds);
    std::printf("                                            first round   best round\n");
    std::printf("  answer loaded into the module document  %8.1f ms  %8.1f ms\n", first.answer, best.answer);
    std::printf("  base64 decoding (and UTF-8 check)       %8.1f ms  %8.1f ms\n", first.decode, best.decode);
    std::printf("  parsing the contract document           %8.1f ms  %8.1f ms\n", first.parse, best.parse);
    std::printf("  filling the grid                        %8.1f ms  %8.1f ms\n", first.grid, best.grid);
    std::printf("  all four stages                         %8.1f ms  %8.1f ms\n",
                first.answer + first.decode + first.parse + first.grid, best.answer + best.decode + best.parse + best.grid);
    std::printf("  ProcessContractsResponse with the answer's loading, best round %.1f ms\n", bestTotal);
    std::printf("  peak memory %.0f MB (%.0f MB before the answer was processed)\n", peak, baseline);
    return 0;
}
