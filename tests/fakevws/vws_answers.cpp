/*
 * Builds the service's XML answers with pugixml. envelope appends the declaration, the XRESPONSE
 * root with its SSTATE and an empty XPAYLOAD, and returns XPAYLOAD so that ok, logonAccepted and
 * refused can add their children before toText serialises the document through Writer into a
 * QByteArray.
 */
#include "vws_answers.h"

namespace vwsanswer {

namespace {

// pugixml calls write once per piece of output, so appending the pieces in order gives the whole
// text in out.
struct Writer : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};

pugi::xml_node envelope(pugi::xml_document& doc, const QString& state)
{
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("XRESPONSE");
    root.append_child("SSTATE").text().set(state.toUtf8().constData());
    return root.append_child("XPAYLOAD");
}

}  // namespace

QByteArray toText(const pugi::xml_document& doc)
{
    Writer writer;
    // format_no_declaration only stops pugixml from adding a default declaration; the declaration
    // node that envelope appended is part of the document and is still written.
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // format_raw puts the declaration and the root on one line; keep them apart as a server would.
    const qsizetype end = writer.out.indexOf("?>");
    // end > 0 guards against indexOf's -1. The newline goes straight after "?>", giving
    // `...encoding="UTF-8"?>` then `<XRESPONSE>` on the next line.
    if (writer.out.startsWith("<?xml") && end > 0)
        writer.out.insert(end + 2, '\n');
    return writer.out;
}

QByteArray ok(const std::function<void(pugi::xml_node payload)>& fill)
{
    pugi::xml_document doc;
    pugi::xml_node payload = envelope(doc, QStringLiteral("OK"));
    // An empty fill leaves XPAYLOAD empty, as in the answer to LOG_OUT.
    if (fill)
        fill(payload);
    return toText(doc);
}

QByteArray logonAccepted(const QString& token)
{
    return ok([&](pugi::xml_node payload) {
        payload.append_child("SSESSION").text().set(token.toUtf8().constData());
    });
}

QByteArray refused(const QString& message, const QString& state)
{
    pugi::xml_document doc;
    pugi::xml_node payload = envelope(doc, state);
    payload.append_child("SMESSAGE").text().set(message.toUtf8().constData());
    return toText(doc);
}

}  // namespace vwsanswer
