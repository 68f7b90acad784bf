#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string_view>

// The contract document, from the base64 text of the contracts query's answer to the parsed
// document.
//
// The document is decoded once: the base64 bytes are UTF-8, ill-formed UTF-8 is replaced by
// U+FFFD before parsing, and pugixml keeps the texts as UTF-8. Every reader (the grid, the
// refusal message, the transfer) therefore gets the service's own texts, Cyrillic included, by
// converting pugixml's UTF-8 to QString (doc_reader.h does exactly that).

// The decoded document's bytes, in a buffer that the XML document takes over without a copy.
class ContractDocumentBytes {
public:
    ContractDocumentBytes() = default;
    ContractDocumentBytes(ContractDocumentBytes&& other) noexcept;
    ContractDocumentBytes& operator=(ContractDocumentBytes&& other) noexcept;
    ~ContractDocumentBytes();

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    friend ContractDocumentBytes decodeContractDocument(std::string_view base64);
    friend void parseContractDocument(pugi::xml_document& doc, ContractDocumentBytes bytes);

    char* data_ = nullptr;  // allocated with pugixml's allocation function
    std::size_t size_ = 0;
};

// The text of an element as the reading rules give it, without turning it into a QString: the
// value of its single text child. An element holding anything else, or no text (a null value),
// is an error like asText(valueOf(element), what).
std::string_view requiredTextBytes(pugi::xml_node element, const char* what);

// Base64 (characters outside the alphabet skipped) to the document's bytes, ill-formed UTF-8
// replaced by U+FFFD.
ContractDocumentBytes decodeContractDocument(std::string_view base64);

// Replaces `doc` with the document parsed from `bytes`, read as UTF-8 whatever its own
// declaration says; whitespace between elements is dropped, no DTD is read and no entity other
// than XML's own is expanded. Bytes that do not parse, or hold no element, leave `doc` empty
// and throw AppError with the parser's reason and line.
void parseContractDocument(pugi::xml_document& doc, ContractDocumentBytes bytes);
