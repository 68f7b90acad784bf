#include "vws/contract_document.h"

#include "common/app_error.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "vws/base64.h"
#include "vws/doc_reader.h"
#include "vws/utf8_repair.h"

#include <array>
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

// 1-based line of a byte offset, for parser errors.
int lineOf(const char* text, std::size_t size, std::size_t offset)
{
    int line = 1;
    for (std::size_t i = 0; i < offset && i < size; ++i)
        if (text[i] == '\n')
            ++line;
    return line;
}

struct ShownElement {
    const char* name;
    int column;
};

constexpr std::array<ShownElement, 5> kShownElements{{
    {"DOC_NUMBER", 0},
    {"DOC_DATE", 1},
    {"DOC_SUMM", 2},
    {"SUPP_CODE", 3},
    {"DOC_SUBJ", 4},
}};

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
    const pugi::xml_parse_result result = doc.load_buffer_inplace_own(
        buffer, size, pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    const auto fail = [&](const QString& reason, std::ptrdiff_t offset) {
        const int line = lineOf(buffer, size, std::size_t(offset < 0 ? std::ptrdiff_t(size) : offset));
        doc.reset();
        throw AppError(QStringLiteral("XML parse error in the contract document: %1 (line %2)").arg(reason).arg(line));
    };
    if (!result)
        fail(QString::fromUtf8(result.description()), result.offset);
    // Contracts after a second root element would otherwise be lost without a word.
    if (const std::optional<TopLevelFault> fault = topLevelFault(doc))
        fail(fault->reason, fault->offset);
}

void appendContractRows(GridModel& grid, pugi::xml_node contractList)
{
    for (pugi::xml_node contract : contractList.children()) {
        const int row = grid.appendRow();
        grid.setCell(kContractIdColumn, row, asText(attrValue(contract, "ID"), "ID"));
        for (pugi::xml_node field : contract.children()) {
            const char* name = field.name();
            for (const ShownElement& shown : kShownElements) {
                if (std::strcmp(name, shown.name) == 0) {
                    grid.setCell(shown.column, row, asText(valueOf(field), shown.name));
                    break;
                }
            }
        }
    }
}
