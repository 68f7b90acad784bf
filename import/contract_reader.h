#pragma once

#include "common/conversions.h"

#include <QString>

#include <pugixml.hpp>

#include <string_view>
#include <unordered_map>

// Reads the values of one element of the contract document (a contract or one of its
// lines): each from its first child element of that name, which must be present.
class ContractReader {
public:
    explicit ContractReader(pugi::xml_node element) : element_(element) {}

    // The element's text, or nullopt when it is empty.
    ElementValue value(const char* name) const;
    // The element's text; an empty element is an error.
    QString text(const char* name) const;

private:
    pugi::xml_node element_;
};

// The contract list of the contract document: the first child of MESSAGE under the root.
pugi::xml_node contractList(const pugi::xml_document& doc);

// The contract elements of a list by their attribute ID, built once per run so that finding a
// tagged contract does not walk the list again. Where several elements carry the same ID the
// first one counts, as a walk from the start would find it. The list's document must outlive
// the index (the keys are its own strings).
class ContractIndex {
public:
    explicit ContractIndex(pugi::xml_node list);
    // The first contract element whose attribute ID equals `id`; none is an error.
    pugi::xml_node find(const QString& id) const;

private:
    std::unordered_map<std::string_view, pugi::xml_node> byId_;
};
