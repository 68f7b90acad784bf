// libFuzzer target over the whole processing of the contracts query's answer: the answer's
// text, its status, the base64 argument, the contract document and the grid's rows.
//
// Input: an even first byte (or none) means the rest is the answer as the service sent it; an
// odd first byte means the rest is a contract document, carried in base64 inside an accepted
// answer, so that the fuzzer reaches the inner document directly.
#include "app/contracts_refresh.h"
#include "common/app_error.h"
#include "common/main_controls.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "silent_boxes.h"
#include "tests/support/prepared_answer.h"
#include "vws/vws_client.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray carried(const QByteArray& document)
{
    return "<XRESPONSE><SSTATE>OK</SSTATE><XPAYLOAD><XARGUMENTS><XARGUMENT><SNAME>CB64XML</SNAME><VALUE>" +
           document.toBase64() + "</VALUE></XARGUMENT></XARGUMENTS></XPAYLOAD></XRESPONSE>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SilentBoxes boxes;
    static PreparedAnswer* arrived = new PreparedAnswer;
    static VwsClient dm(boxes, std::unique_ptr<HttpTransport>(arrived));

    const bool wrapped = size > 0 && (data[0] & 1);
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (size > 0)
        input.remove(0, 1);
    const QByteArray answer = wrapped ? carried(input) : input;

    GridModel grid(QStringLiteral("ContractsGrid"));
    GridUpdate(grid, 2);
    MainControls controls;
    try {
        dm.CreateContractsRequest(QStringLiteral("2024"), QStringLiteral("7701234567"));
        arrived->body = answer;
        dm.DoRequest();
        applyContractsOutcome(dm.ProcessContractsResponse(), boxes, grid, controls);
    } catch (const AppError&) {
        // A refused or malformed answer: the general error box would show it.
    }
    // Whatever happened, every row the refresh left must be readable.
    for (int row = 1; row <= grid.dataRowCount(); ++row)
        for (int col = 0; col <= ContractsColumn::ContractId; ++col)
            (void)grid.cell(col, row).size();
    return 0;
}
