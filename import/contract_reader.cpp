/*
 * Locates contracts in the document and reads their values: contractList finds the list,
 * ContractIndex maps each ID attribute to its element in one pass, and ContractReader reads a
 * chosen element's children by name.
 */
#include "import/contract_reader.h"

#include "common/app_error.h"
#include "vws/doc_reader.h"

ElementValue ContractReader::value(const char* name) const
{
    return valueOf(requiredChild(element_, name));
}

QString ContractReader::text(const char* name) const
{
    return asText(value(name), name);
}

pugi::xml_node contractList(const pugi::xml_document& doc)
{
    const pugi::xml_node root = doc.document_element();
    // A document with no root element means no contract list was loaded, so the error asks for the
    // list to be refreshed.
    if (!root)
        throw AppError(QStringLiteral("Нет документа с контрактами: обновите список контрактов"));
    return childAt(requiredChild(root, "MESSAGE"), 0);
}

ContractIndex::ContractIndex(pugi::xml_node list)
{
    for (pugi::xml_node c : list.children())
        if (const pugi::xml_attribute a = c.attribute("ID"))
            byId_.emplace(std::string_view(a.value()), c);  // an ID seen before keeps its element
}

pugi::xml_node ContractIndex::find(const QString& id) const
{
    // The keys are the document's own UTF-8 strings, so the wanted ID is encoded the same way;
    // `wanted` must outlive the lookup.
    const QByteArray wanted = id.toUtf8();
    const auto it = byId_.find(std::string_view(wanted.constData(), size_t(wanted.size())));
    if (it == byId_.end())
        throw AppError(QStringLiteral("Контракт с ID «%1» не найден в документе с контрактами").arg(id));
    return it->second;
}
