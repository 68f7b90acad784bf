#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <pugixml.hpp>
#include <string_view>

// How every part of the program reads an XML document (requests' answers, the contract
// document). Names are compared exactly. Every failure is thrown as AppError and ends the
// operation that met it; the general error box shows its text.

// The first child element named `name`; none is an error. Never creates the child.
pugi::xml_node requiredChild(pugi::xml_node parent, const char* name);

// The first child element named `name`, or a null node. A null node is no error by itself,
// but every reading from it below is.
pugi::xml_node searchedChild(pugi::xml_node parent, const char* name);

// The child node at `index`, counting from 0 over all children (elements and texts alike);
// a position past the last child is an error.
pugi::xml_node childAt(pugi::xml_node parent, int index);

// The element's text: the value of its single text or CDATA child, or "" when it has no
// child. An element holding anything else (child elements, several children) has no text.
// A text that the parser kept in a childless element itself (pugi::parse_embed_pcdata) reads
// the same as that single text child.
QString textOf(pugi::xml_node element);

// The element's text, or nullopt when that text is empty.
std::optional<QString> valueOf(pugi::xml_node element);

// The attribute's text, or nullopt when the element has no such attribute.
std::optional<QString> attrValue(pugi::xml_node element, const char* name);

// A value as text; a null value is an error. `what` names the value in the error text.
QString asText(const std::optional<QString>& value, const char* what = nullptr);

// How every document the program parses is judged, with pugi::parse_fragment: pugixml itself
// reads on past the document element and drops text beside it, so that a part of a text could
// otherwise pass for the whole; as a fragment the tree keeps both. A parser error, text beside
// the document element, a second document element or none at all leaves `doc` empty and throws
// AppError "XML parse error<where>: <reason> (line L)", with ", column C" after the line when
// `column` is set; the place is where the fault is, the end of the text when it is nowhere.
// `text` is the text as parsed, which the place counts in.
void refuseFaultyParse(pugi::xml_document& doc, const pugi::xml_parse_result& result, std::string_view text,
                       const QString& where, bool column);

// Replaces the document with the one parsed from `text` (UTF-8 bytes or a QString). Whitespace
// between elements is dropped; no DTD is read and no entity other than the XML's own is
// expanded. Returns false for a text that is empty or only whitespace (the document is left
// empty, with no node at all); a text that does not parse leaves the document empty and
// throws, naming the parser's reason and line.
bool loadDocumentText(pugi::xml_document& doc, const QByteArray& utf8);
bool loadDocumentText(pugi::xml_document& doc, const QString& text);
