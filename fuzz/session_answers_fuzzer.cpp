// libFuzzer target over the logon and logoff answers: the answer loaded into the module
// document as DoRequest loads what arrives, then ProcessLogonResponse and, on the same answer,
// ProcessLogoutResponse.
#include "common/app_error.h"
#include "silent_boxes.h"
#include "tests/support/prepared_answer.h"
#include "vws/vws_client.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kPrior = QStringLiteral("PRIOR");

// Builds a request, loads the answer to it and runs one processor; true when it ran to its end.
template <typename Request, typename Process>
bool answer(VwsClient& dm, PreparedAnswer& arrived, const QByteArray& text, Request request, Process process)
{
    dm.SESSION_ID = kPrior;
    try {
        request();
        arrived.body = text;
        dm.DoRequest();
        process();
        return true;
    } catch (const AppError&) {
        // A malformed answer: the general error box would show it.
        if (dm.SESSION_ID != kPrior)
            std::abort();  // a failed exchange leaves the session as it was
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SilentBoxes boxes;
    static PreparedAnswer* arrived = new PreparedAnswer;
    static VwsClient dm(boxes, std::unique_ptr<HttpTransport>(arrived));
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));

    answer(
        dm, *arrived, text, [&] { dm.CreateLoginRequest(QStringLiteral("U"), QStringLiteral("P")); },
        [&] { dm.ProcessLogonResponse(); });

    const bool loggedOff =
        answer(dm, *arrived, text, [&] { dm.CreateLogoutRequest(); }, [&] { dm.ProcessLogoutResponse(); });
    const bool empty = !dm.XMLDocumentVWS.document_element();
    if (loggedOff && !empty && !dm.SESSION_ID.isEmpty())
        std::abort();  // a logoff that ran forgets the session, whatever the service said
    return 0;
}
