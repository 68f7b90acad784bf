#include "import/contract_reader.h"

#include "common/app_error.h"
#include "vws/doc_reader.h"

zorvdb::ElementValue ContractReader::value(const char* name) const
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
    if (!root)
        throw AppError(QStringLiteral("Нет документа с контрактами: обновите список контрактов"));
    return childAt(requiredChild(root, "MESSAGE"), 0);
}

pugi::xml_node findContract(pugi::xml_node list, const QString& id)
{
    const QByteArray wanted = id.toUtf8();
    for (pugi::xml_node c : list.children())
        if (pugi::xml_attribute a = c.attribute("ID"); a && wanted == a.value())
            return c;
    throw AppError(QStringLiteral("Контракт с ID «%1» не найден в документе с контрактами").arg(id));
}
