#include "vws/contract_document.h"

#include "common/app_error.h"
#include "vws/base64.h"
#include "vws/doc_reader.h"
#include "vws/utf8_repair.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

char* allocateForPugi(std::size_t size)
{
    void* p = pugi::get_memory_allocation_function()(size > 0 ? size : 1);
    if (!p)
        throw AppError(QStringLiteral("Not enough memory for the contract document"));
    return static_cast<char*>(p);
}

void freeForPugi(char* p)
{
    if (p)
        pugi::get_memory_deallocation_function()(p);
}


// The document's readers walk the children of the root, MESSAGE, the contract list, the
// contracts, SPECS and the lines, where a text child counts like any other child; they read
// every other element only as a text. A text kept in an element (pugi::parse_embed_pcdata)
// therefore stays there only in a childless element in a text's place: under the root other than
// MESSAGE (depth 2), in a contract other than SPECS (depth 5), or in a line (depth 7). Everywhere
// else it becomes the element's first child again, as the readers have always seen it.
bool keepsItsText(pugi::xml_node element, int depth)
{
    if (element.first_child())
        return false;
    const char* name = element.name();
    return (depth == 2 && std::strcmp(name, "MESSAGE") != 0) || (depth == 5 && std::strcmp(name, "SPECS") != 0)
           || depth == 7;
}

// Walks the whole tree in document order without recursion: a hostile document may nest deeply.
void restoreTextNodes(pugi::xml_node root)
{
    pugi::xml_node n = root;
    int depth = 1;
    while (n) {
        // An element's own value cannot be cleared through the API; textOf reads it only from a
        // childless element, and this one gets a child.
        if (n.type() == pugi::node_element && *n.value() && !keepsItsText(n, depth))
            n.prepend_child(pugi::node_pcdata).set_value(n.value());
        if (const pugi::xml_node child = n.first_child()) {
            n = child;
            ++depth;
            continue;
        }
        while (n != root && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n == root)
            break;
        n = n.next_sibling();
    }
}

}  // namespace

ContractDocumentBytes::ContractDocumentBytes(ContractDocumentBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

ContractDocumentBytes& ContractDocumentBytes::operator=(ContractDocumentBytes&& other) noexcept
{
    if (this != &other) {
        freeForPugi(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ContractDocumentBytes::~ContractDocumentBytes()
{
    freeForPugi(data_);
}

std::string_view requiredTextBytes(pugi::xml_node element, const char* what)
{
    const pugi::xml_node first = element.first_child();
    const bool plainText = first && !first.next_sibling() &&
                           (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata);
    if (!plainText || !*first.value()) {
        // Not a plain non-empty text: the reading rules say which error it is.
        asText(valueOf(element), what);
        throw AppError(QStringLiteral("XML: \"%1\" cannot be read as text").arg(QString::fromUtf8(what)));
    }
    return std::string_view(first.value());
}

ContractDocumentBytes decodeContractDocument(std::string_view base64)
{
    ContractDocumentBytes bytes;
    bytes.data_ = allocateForPugi(base64DecodedBound(base64.size()));
    bytes.size_ = decodeBase64Into(base64.data(), base64.size(), bytes.data_);

    if (validUtf8Prefix(bytes.data_, bytes.size_) != bytes.size_) {
        const std::string repaired = repairUtf8(bytes.data_, bytes.size_);
        ContractDocumentBytes fixed;
        fixed.data_ = allocateForPugi(repaired.size());
        fixed.size_ = repaired.size();
        std::memcpy(fixed.data_, repaired.data(), repaired.size());
        return fixed;
    }
    return bytes;
}

void parseContractDocument(pugi::xml_document& doc, ContractDocumentBytes bytes)
{
    doc.reset();
    char* const buffer = std::exchange(bytes.data_, nullptr);
    const std::size_t size = std::exchange(bytes.size_, 0);
    // The document owns the buffer from here on, whatever the outcome: it parses in place and
    // frees the buffer when it is reset.
    // Texts are kept in their elements, which halves the nodes of a big document.
    const pugi::xml_parse_result result = doc.load_buffer_inplace_own(
        buffer, size, pugi::parse_default | pugi::parse_fragment | pugi::parse_embed_pcdata, pugi::encoding_utf8);
    // Contracts after a second root element would otherwise be lost without a word.
    refuseFaultyParse(doc, result, std::string_view(buffer, size), QStringLiteral(" in the contract document"), false);
    restoreTextNodes(doc.document_element());
}
