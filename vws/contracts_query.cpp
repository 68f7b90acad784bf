// The contracts query: EXEC_STORED of the contracts procedure and the processing of its answer.
#include "vws/contracts_query.h"

#include "vws/contract_document.h"
#include "vws/doc_reader.h"
#include "vws/envelope.h"
#include "vws/vws_client.h"

#include <cstring>
#include <utility>

namespace {

bool isNamed(pugi::xml_node node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

bool valueIs(pugi::xml_node element, const char* expected)
{
    const std::optional<QString> value = valueOf(element);
    return value && *value == QLatin1String(expected);
}

ContractsOutcome refused(const QString& text, bool updateEnabled)
{
    ContractsOutcome outcome;
    outcome.kind = ContractsOutcome::Kind::Refused;
    outcome.refusal = text;
    outcome.updateEnabled = updateEnabled;
    outcome.importEnabled = false;
    return outcome;
}

void appendArgument(pugi::xml_node arguments, const char* name, const QString& value)
{
    pugi::xml_node argument = arguments.append_child("XARGUMENT");
    appendTextElement(argument, "SNAME", QString::fromLatin1(name));
    appendTextElement(argument, "SDATA_TYPE", QStringLiteral("STR"));
    appendTextElement(argument, "VALUE", value);
}

}  // namespace

void VwsClient::CreateContractsRequest(const QString& year, const QString& inn)
{
    pugi::xml_node payload = CreateRequestEnvelope("EXEC_STORED");
    waitText_ = QStringLiteral("Запрос контрактов ВЕЛМАР за %1 год…").arg(year);
    appendTextElement(payload, "SSESSION", SESSION_ID);
    appendTextElement(payload, "SSTORED", QString::fromLatin1(kContractsProcedure));
    pugi::xml_node arguments = payload.append_child("XARGUMENTS");
    appendArgument(arguments, "SYEAR", year);
    appendArgument(arguments, "SINN", inn);
}

ContractsOutcome VwsClient::ProcessContractsResponse()
{
    const pugi::xml_node answer = XMLDocumentVWS.document_element();
    if (!answer)
        return ContractsOutcome{};  // an empty answer, already reported

    bool failed = false;
    QString errorText;

    // The service's own status. A refusal's text is taken only from an XPAYLOAD that follows
    // the failed SSTATE; a child the envelope does not have is refused with #1 unless such a
    // text follows it.
    pugi::xml_node payload;
    for (pugi::xml_node child : answer.children()) {
        if (isNamed(child, "SSTATE")) {
            if (!valueIs(child, "OK"))
                failed = true;
        } else if (isNamed(child, "XPAYLOAD")) {
            if (failed)
                errorText = OraMessage(asText(valueOf(searchedChild(child, "SMESSAGE")), "SMESSAGE"));
            else
                payload = child;
        } else {
            failed = true;
            errorText = QStringLiteral("Ошибка обработки данных #1");
        }
    }
    if (failed)
        return refused(errorText, false);

    // The output arguments: the one named CB64XML carries the contract document, which takes
    // the answer's place in the module document. Without it the answer stays and is refused
    // below with #3.
    const pugi::xml_node arguments = childAt(payload, 0);
    for (pugi::xml_node argument : arguments.children()) {
        const pugi::xml_node name = searchedChild(argument, "SNAME");
        if (!name)
            return refused(QStringLiteral("Ошибка обработки данных #2"), false);
        if (valueIs(name, "CB64XML")) {
            ContractDocumentBytes bytes =
                decodeContractDocument(requiredTextBytes(searchedChild(argument, "VALUE"), "VALUE"));
            parseContractDocument(XMLDocumentVWS, std::move(bytes));
            break;
        }
    }

    // The contract document's own status.
    pugi::xml_node listHolder;
    for (pugi::xml_node child : XMLDocumentVWS.document_element().children()) {
        if (isNamed(child, "STATUS")) {
            if (!valueIs(child, "OK"))
                failed = true;
        } else if (isNamed(child, "MESSAGE")) {
            if (failed)
                errorText = asText(valueOf(child), "MESSAGE");
            else
                listHolder = child;
        } else {
            failed = true;
            errorText = QStringLiteral("Ошибка обработки данных #3");
        }
    }
    if (failed)
        return refused(errorText, true);

    ContractsOutcome outcome;
    outcome.kind = ContractsOutcome::Kind::Contracts;
    outcome.contractList = childAt(listHolder, 0);
    return outcome;
}
