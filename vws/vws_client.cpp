#include "vws/vws_client.h"

#include "common/app_error.h"
#include "vws/answer_text.h"
#include "vws/curl_transport.h"
#include "vws/doc_reader.h"
#include "vws/envelope.h"
#include "vws/redirects.h"
#include "vws/service_config.h"

namespace {
constexpr const char* kXmlContentType = "application/xml";
}

VwsClient::VwsClient(ModalBoxes& boxes) : VwsClient(boxes, std::make_unique<CurlTransport>()) {}

VwsClient::VwsClient(ModalBoxes& boxes, std::unique_ptr<HttpTransport> transport)
    : boxes_(boxes), transport_(std::move(transport))
{
}

VwsClient::~VwsClient() = default;

pugi::xml_node VwsClient::CreateRequestEnvelope(const char* actionCode)
{
    return buildRequestEnvelope(XMLDocumentVWS, actionCode);
}

void VwsClient::DoRequest()
{
    const ServiceConfig config = ServiceConfig::fromSettings();

    HttpPost post;
    post.url = config.baseUrl();
    post.body = requestBodyText(XMLDocumentVWS);  // built afresh: exactly one body per exchange
    post.contentType = kXmlContentType;
    post.accept = kXmlContentType;
    post.caFile = config.caFile;

    HttpAnswer answer;
    wait_->run(waitText_, [&](WaitSignal& signal) { answer = postFollowingRedirects(*transport_, post, signal); });

    RESTResponseVWS.StatusCode = answer.status;
    RESTResponseVWS.StatusLine = QString::fromLatin1(answer.statusLine);
    if (answer.status >= 500) {
        const QString line = answer.statusLine.isEmpty()
                                 ? QStringLiteral("HTTP/1.1 %1").arg(answer.status)
                                 : RESTResponseVWS.StatusLine;
        throw AppError(line);
    }
    // Below 300 an answer, and from 300 to 499 (an error page, a redirect not followed) the
    // body is treated just the same: its processor finds out what it holds.
    // Loaded from the bytes as received: the answer's text lives on in the module document, and
    // a copy of a big answer as a QString would only multiply the memory it takes.
    loadAnswer(answerBodyUtf8(std::move(answer.body), answer.contentType));
}

void VwsClient::loadAnswer(const QByteArray& utf8)
{
    if (!loadDocumentText(XMLDocumentVWS, utf8))
        boxes_.error(QStringLiteral("Ответ от Велмар не содержит данных"));
}

void VwsClient::CreateLoginRequest(const QString& user, const QString& pass)
{
    pugi::xml_node payload = CreateRequestEnvelope("LOG_IN");
    waitText_ = QStringLiteral("Подключение к ВЕЛМАР…");
    appendTextElement(payload, "SCOMPANY", QStringLiteral("Равенск"));
    appendTextElement(payload, "SUSER", user);
    appendTextElement(payload, "SPASSWORD", pass);
    appendTextElement(payload, "NTIMEOUT", QStringLiteral("2"));
}

void VwsClient::CreateLogoutRequest()
{
    pugi::xml_node payload = CreateRequestEnvelope("LOG_OUT");
    waitText_ = QStringLiteral("Отключение от ВЕЛМАР…");
    appendTextElement(payload, "SSESSION", SESSION_ID);
}

void VwsClient::ProcessLogonResponse()
{
    pugi::xml_node root = XMLDocumentVWS.document_element();
    if (!root)
        return;  // empty answer, already reported
    pugi::xml_node payload = requiredChild(root, "XPAYLOAD");
    const QString state = textOf(requiredChild(root, "SSTATE"));
    if (state == QLatin1String("OK"))
        SESSION_ID = textOf(requiredChild(payload, "SSESSION"));
    else
        boxes_.error(OraMessage(textOf(requiredChild(payload, "SMESSAGE"))));
}

void VwsClient::ProcessLogoutResponse()
{
    pugi::xml_node root = XMLDocumentVWS.document_element();
    if (!root)
        return;
    pugi::xml_node payload = requiredChild(root, "XPAYLOAD");
    const QString state = textOf(requiredChild(root, "SSTATE"));
    if (state != QLatin1String("OK"))
        boxes_.error(OraMessage(textOf(requiredChild(payload, "SMESSAGE"))));
    SESSION_ID.clear();
}

void VwsClient::SendLogoutOnClose()
{
    if (SESSION_ID.isEmpty())
        return;
    CreateLogoutRequest();
    DoRequest();
}
