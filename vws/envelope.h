#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// The request envelope every exchange sends:
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <XREQUEST><XACTION><SCODE>code</SCODE></XACTION><XPAYLOAD>...</XPAYLOAD></XREQUEST>

// Discards what `doc` held, builds the envelope with the action code and returns XPAYLOAD,
// to which the request appends its own elements.
pugi::xml_node buildRequestEnvelope(pugi::xml_document& doc, const char* actionCode);

// Appends <name>text</name> as the last child of `parent` and returns it. Markup characters in
// the text are escaped when the document is written out.
pugi::xml_node appendTextElement(pugi::xml_node parent, const char* name, const QString& text);

// The document as a request body, UTF-8 without a byte-order mark: the declaration, CR LF, the
// root element on one line, CR LF.
QByteArray requestBodyText(const pugi::xml_document& doc);
