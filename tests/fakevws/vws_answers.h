#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <pugixml.hpp>

// Answers in the service's envelope:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <XRESPONSE><SSTATE>state</SSTATE><XPAYLOAD>...</XPAYLOAD></XRESPONSE>
namespace vwsanswer {

// An answer with SSTATE "OK"; `fill` appends the results to XPAYLOAD.
QByteArray ok(const std::function<void(pugi::xml_node payload)>& fill = {});

// An accepted LOG_IN carrying the session token.
QByteArray logonAccepted(const QString& token);

// A refusal: SSTATE `state` and XPAYLOAD/SMESSAGE with the text.
QByteArray refused(const QString& message, const QString& state = QStringLiteral("ERROR"));

// The document as UTF-8 text, without indentation.
QByteArray toText(const pugi::xml_document& doc);

}  // namespace vwsanswer
