/*
 * Reads pugixml documents for the rest of the program and turns every missing node, non-text
 * content, null value or faulty parse into an AppError. Each error names its place: an element
 * path from pathOf, or a line and column from lineAndColumn. Every public reader first passes its
 * node through requireNode, so a null node from searchedChild fails at its first reading instead
 * of giving "". loadDocumentText parses as a fragment and hands the result to refuseFaultyParse,
 * which adds topLevelFault's checks to the parser's own and empties the document before it throws.
 */
#include "vws/doc_reader.h"

#include "common/app_error.h"

#include <QStringList>

#include <algorithm>

namespace {

QString nameOf(pugi::xml_node node)
{
    return QString::fromUtf8(node.name());
}

// "ROOT/XPAYLOAD/SSESSION": where in the document an error happened.
QString pathOf(pugi::xml_node node)
{
    QStringList parts;
    // Only element ancestors are collected and the document node ends the walk, so the root comes
    // first: SSESSION under XPAYLOAD under ROOT gives "ROOT/XPAYLOAD/SSESSION".
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        parts.prepend(nameOf(n));
    // A null node collects no parts.
    return parts.isEmpty() ? QStringLiteral("(document)") : parts.join(QLatin1Char('/'));
}

void requireNode(pugi::xml_node node)
{
    if (!node)
        throw AppError(QStringLiteral("XML: reading from an element that is not in the document"));
}

// 1-based line and column of a byte offset, for parser errors.
std::pair<int, int> lineAndColumn(std::string_view text, std::size_t offset)
{
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((uchar(text[i]) & 0xC0) != 0x80) {
            ++column;  // count characters, not UTF-8 continuation bytes
        }
    }
    return {line, column};
}

// What is wrong at the top level of a document parsed as a fragment, and where (-1: nowhere).
struct TopLevelFault {
    QString reason;
    std::ptrdiff_t offset = -1;
};

std::optional<TopLevelFault> topLevelFault(const pugi::xml_document& doc)
{
    bool haveElement = false;
    for (pugi::xml_node node : doc.children()) {
        // pugixml reports -1 when it cannot tell a node's offset; clamping to 0 points the fault
        // at the text's start, because -1 would mean "nowhere", which is the end of the text.
        const std::ptrdiff_t offset = std::max<std::ptrdiff_t>(0, node.offset_debug());
        // Only text and element nodes are judged here; any other node kept at the top level
        // passes.
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return TopLevelFault{QStringLiteral("text outside the document element"), offset};
        if (node.type() == pugi::node_element) {
            if (haveElement)
                return TopLevelFault{QStringLiteral("more than one document element"), offset};
            haveElement = true;
        }
    }
    // Offset -1 makes refuseFaultyParse place this fault at the end of the text.
    if (!haveElement)
        return TopLevelFault{QStringLiteral("No document element found"), -1};
    return std::nullopt;
}

}  // namespace

pugi::xml_node requiredChild(pugi::xml_node parent, const char* name)
{
    requireNode(parent);
    // Only the first child with the name is returned; later siblings with the same name are never
    // looked at.
    pugi::xml_node child = parent.child(name);
    if (!child)
        throw AppError(QStringLiteral("XML: element \"%1\" not found in \"%2\"")
                           .arg(QString::fromUtf8(name), pathOf(parent)));
    return child;
}

pugi::xml_node searchedChild(pugi::xml_node parent, const char* name)
{
    requireNode(parent);
    return parent.child(name);
}

pugi::xml_node childAt(pugi::xml_node parent, int index)
{
    requireNode(parent);
    int i = 0;
    // The scan is linear and counts texts as well as elements. A negative index never matches and
    // ends in the error, where i is then the number of children.
    for (pugi::xml_node child : parent.children()) {
        if (i == index)
            return child;
        ++i;
    }
    throw AppError(QStringLiteral("XML: element \"%1\" has no child at position %2 (it has %3)")
                       .arg(pathOf(parent))
                       .arg(index)
                       .arg(i));
}

QString textOf(pugi::xml_node element)
{
    requireNode(element);
    pugi::xml_node first = element.first_child();
    if (!first)
        return QString::fromUtf8(element.value());  // a text kept in the element itself, or ""
    // For <A>x<B/></A> (two children) or <A><B/></A> (an element child), this check throws.
    const bool single = !first.next_sibling();
    const bool textual = first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata;
    if (!single || !textual)
        throw AppError(QStringLiteral("XML: element \"%1\" holds other content than text")
                           .arg(pathOf(element)));
    return QString::fromUtf8(first.value());
}

std::optional<QString> valueOf(pugi::xml_node element)
{
    QString text = textOf(element);
    // An empty element and an element whose text is empty both give nullopt; an element with child
    // elements throws from textOf instead.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> attrValue(pugi::xml_node element, const char* name)
{
    requireNode(element);
    pugi::xml_attribute attr = element.attribute(name);
    if (!attr)
        return std::nullopt;
    return QString::fromUtf8(attr.value());
}

QString asText(const std::optional<QString>& value, const char* what)
{
    if (value)
        return *value;
    if (what)
        throw AppError(QStringLiteral("XML: \"%1\" is empty (null) and cannot be read as text")
                           .arg(QString::fromUtf8(what)));
    throw AppError(QStringLiteral("XML: an empty (null) value cannot be read as text"));
}

bool loadDocumentText(pugi::xml_document& doc, const QByteArray& utf8)
{
    // The document is reset before the blank check, so a blank text leaves it with no node at all.
    doc.reset();
    // Blank as QByteArray::trimmed() sees it, without copying a big answer to find out.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // An empty array passes all_of vacuously and also counts as blank.
    if (std::all_of(utf8.cbegin(), utf8.cend(), blank))
        return false;
    // The text is taken as UTF-8 whatever its own declaration says. The default options keep
    // DOCTYPE, comments and processing instructions out of the tree and expand only the
    // predefined entities and character references.
    const pugi::xml_parse_result result = doc.load_buffer(utf8.constData(), size_t(utf8.size()),
                                                          pugi::parse_default | pugi::parse_fragment,
                                                          pugi::encoding_utf8);
    // The location text is left empty and the column is shown.
    refuseFaultyParse(doc, result, std::string_view(utf8.constData(), size_t(utf8.size())), QString(), true);
    return true;
}

void refuseFaultyParse(pugi::xml_document& doc, const pugi::xml_parse_result& result, std::string_view text,
                       const QString& where, bool column)
{
    std::optional<TopLevelFault> fault;
    // A parser error wins over the top-level checks, which run only on a tree that parsed.
    if (!result)
        fault = TopLevelFault{QString::fromUtf8(result.description()), result.offset};
    else
        fault = topLevelFault(doc);
    if (!fault)
        return;
    const auto [line, col] =
        lineAndColumn(text, fault->offset < 0 ? text.size() : std::size_t(fault->offset));
    // The reset comes before the throw so that no partly parsed tree outlives the error.
    doc.reset();
    throw AppError(QStringLiteral("XML parse error%1: %2 (line %3%4)")
                       .arg(where, fault->reason, QString::number(line),
                            column ? QStringLiteral(", column %1").arg(col) : QString()));
}

bool loadDocumentText(pugi::xml_document& doc, const QString& text)
{
    return loadDocumentText(doc, text.toUtf8());
}
