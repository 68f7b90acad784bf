/*
 * Builds the request envelope in a pugixml document and writes it out as a request body, with
 * ByteArrayWriter letting pugixml's print append straight into a QByteArray. The steps run in
 * order: buildRequestEnvelope, then appendTextElement into the XPAYLOAD it returns, then
 * requestBodyText, which prints the declaration and the root element one by one and puts CR LF
 * after each.
 */
#include "vws/envelope.h"

#include "common/app_error.h"

namespace {

class ByteArrayWriter : public pugi::xml_writer {
public:
    explicit ByteArrayWriter(QByteArray& out) : out_(out) {}
    void write(const void* data, size_t size) override
    {
        out_.append(static_cast<const char*>(data), qsizetype(size));
    }

private:
    QByteArray& out_;
};

}  // namespace

pugi::xml_node buildRequestEnvelope(pugi::xml_document& doc, const char* actionCode)
{
    // This drops whatever the document held before, whether an earlier request or a loaded answer.
    doc.reset();

    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";

    pugi::xml_node root = doc.append_child("XREQUEST");
    root.append_child("XACTION").append_child("SCODE").text().set(actionCode);
    return root.append_child("XPAYLOAD");
}

pugi::xml_node appendTextElement(pugi::xml_node parent, const char* name, const QString& text)
{
    pugi::xml_node element = parent.append_child(name);
    const QByteArray utf8 = text.toUtf8();
    // An empty text gives <name/> with no text child, which textOf reads back as "".
    if (!utf8.isEmpty())
        element.append_child(pugi::node_pcdata).set_value(utf8.constData());
    return element;
}

QByteArray requestBodyText(const pugi::xml_document& doc)
{
    QByteArray out;
    ByteArrayWriter writer(out);
    // In raw format nothing is indented or broken into lines, so the CR LFs appended below are the
    // body's only line breaks.
    const unsigned flags = pugi::format_raw | pugi::format_no_declaration;
    bool rootWritten = false;
    for (pugi::xml_node node : doc.children()) {
        if (node.type() == pugi::node_declaration) {
            node.print(writer, "", flags, pugi::encoding_utf8);
            out.append("\r\n");
        } else if (node.type() == pugi::node_element) {
            node.print(writer, "", flags, pugi::encoding_utf8);
            out.append("\r\n");
            rootWritten = true;
        }
    }
    // For a document that was reset and not rebuilt, this throws before anything is sent.
    if (!rootWritten)
        throw AppError(QStringLiteral("There is no request to send"));
    return out;
}
