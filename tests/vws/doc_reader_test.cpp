/*
 * Tests the pugixml reading helpers: loading text into a document, finding children by name or
 * position, reading text, values and attributes, and the AppError each raises on missing or
 * malformed input. parsed() loads a literal and errorOf() runs a call and returns the text of any
 * AppError it throws, so a test checks both that a failure happened and what its message names.
 * The cases fix rules callers depend on: names match case by case, an empty element is a null
 * value while an empty attribute is not, and a failed load leaves the document empty.
 */
#include "common/app_error.h"
#include "vws/doc_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

pugi::xml_document parsed(const char* text)
{
    pugi::xml_document doc;
    // A failed load is recorded without ending the test; the returned document is then empty and
    // the checks after it fail too.
    EXPECT_TRUE(loadDocumentText(doc, QByteArray(text)));
    return doc;
}

// The error's text, or "" when none was thrown.
template <typename F>
QString errorOf(F&& f)
{
    // Only AppError is caught here; any other exception leaves errorOf and is reported by gtest as
    // a failure of the test.
    try {
        f();
    } catch (const AppError& e) {
        return e.text();
    }
    // Callers test isEmpty() on the result to tell whether anything was thrown.
    return QString();
}

TEST(DocReader, ChildrenByName)
{
    // Two <A> and one <a> make both rules below visible: the first match wins and case matters.
    const auto doc = parsed("<R><A>1</A><a>x</a><A>2</A></R>");
    const pugi::xml_node r = doc.document_element();

    EXPECT_EQ(textOf(requiredChild(r, "A")), QStringLiteral("1")) << "the first of that name";
    EXPECT_EQ(textOf(requiredChild(r, "a")), QStringLiteral("x")) << "case counts";

    // The message must name both the missing child and the parent it was looked for in.
    const QString missing = errorOf([&] { requiredChild(r, "XPAYLOAD"); });
    EXPECT_TRUE(missing.contains(QStringLiteral("XPAYLOAD")) && missing.contains(QStringLiteral("R"))) << missing.toStdString();
    EXPECT_FALSE(r.child("XPAYLOAD")) << "a failed look-up creates nothing";

    // searchedChild() gives a null node instead of throwing; every reader below must then raise
    // rather than return an empty value.
    const pugi::xml_node nothing = searchedChild(r, "B");
    EXPECT_FALSE(nothing);
    EXPECT_FALSE(errorOf([&] { textOf(nothing); }).isEmpty()) << "reading from nothing is an error";
    EXPECT_FALSE(errorOf([&] { valueOf(nothing); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { attrValue(nothing, "ID"); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { requiredChild(nothing, "A"); }).isEmpty());
}

TEST(DocReader, ChildrenByPositionCountTextsButNotWhitespaceBetweenElements)
{
    // The line breaks and tabs between elements are text nodes that positions must skip; only A
    // and B count.
    const auto doc = parsed("<R>\r\n  <A/>\n\t<B>t</B>\n</R>");
    const pugi::xml_node r = doc.document_element();
    EXPECT_STREQ(childAt(r, 0).name(), "A");
    EXPECT_STREQ(childAt(r, 1).name(), "B");
    // One past the last child: the error names the position asked for.
    EXPECT_TRUE(errorOf([&] { childAt(r, 2); }).contains(QStringLiteral("position 2")));
    // Text inside an element does count: the "t" of B is its child at position 0, a pcdata node.
    EXPECT_EQ(childAt(requiredChild(r, "B"), 0).type(), pugi::node_pcdata);
}

TEST(DocReader, TextAndValue)
{
    const auto doc = parsed("<R><EMPTY/><T>a &amp; b</T><C><![CDATA[<b>&]]></C><NESTED><X/></NESTED>"
                            "<MIXED>x<X/></MIXED><CY>Договор №1</CY></R>");
    const pugi::xml_node r = doc.document_element();

    EXPECT_EQ(textOf(requiredChild(r, "EMPTY")), QString());
    EXPECT_EQ(valueOf(requiredChild(r, "EMPTY")), std::nullopt) << "an empty text is a null value";
    EXPECT_EQ(textOf(requiredChild(r, "T")), QStringLiteral("a & b"));
    // CDATA comes back as written, its markup characters unescaped.
    EXPECT_EQ(textOf(requiredChild(r, "C")), QStringLiteral("<b>&"));
    EXPECT_EQ(valueOf(requiredChild(r, "CY")), QStringLiteral("Договор №1"));

    // An element holding another element has no single text, with or without text beside it; the
    // error names it.
    for (const char* name : {"NESTED", "MIXED"}) {
        const QString err = errorOf([&] { textOf(requiredChild(r, name)); });
        EXPECT_TRUE(err.contains(QString::fromLatin1(name))) << name << ": " << err.toStdString();
    }
}

TEST(DocReader, AttributesAndNullValues)
{
    const auto doc = parsed(R"(<R ID="42" EMPTY=""/>)");
    const pugi::xml_node r = doc.document_element();
    EXPECT_EQ(attrValue(r, "ID"), QStringLiteral("42"));
    EXPECT_EQ(attrValue(r, "EMPTY"), QString()) << "present but empty is not null";
    EXPECT_EQ(attrValue(r, "id"), std::nullopt);

    EXPECT_EQ(asText(attrValue(r, "ID")), QStringLiteral("42"));
    // The name given as the second argument is the one the message carries, not the missing
    // attribute's.
    EXPECT_TRUE(errorOf([&] { asText(attrValue(r, "NONE"), "ID"); }).contains(QStringLiteral("ID")));
    EXPECT_FALSE(errorOf([&] { asText(std::nullopt); }).isEmpty());
}

TEST(DocReader, LoadingText)
{
    pugi::xml_document doc;
    // An empty or blank text returns false instead of throwing, unlike malformed text further
    // down.
    EXPECT_FALSE(loadDocumentText(doc, QString()));
    EXPECT_FALSE(doc.first_child()) << "an empty text leaves no node at all";
    EXPECT_FALSE(loadDocumentText(doc, QStringLiteral(" \r\n\t")));

    // The text is already text: an encoding in its own declaration changes nothing.
    ASSERT_TRUE(loadDocumentText(doc, QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<R>Ж</R>")));
    // A QString is already decoded, so the declared windows-1251 is ignored and Ж reads back
    // unchanged.
    EXPECT_EQ(textOf(doc.document_element()), QStringLiteral("Ж"));

    // The mismatched end tag sits on the second line, which the message must report.
    const QString err = errorOf([&] { loadDocumentText(doc, QByteArray("<R>\n<A></B>\n</R>")); });
    EXPECT_TRUE(err.contains(QStringLiteral("line 2"))) << err.toStdString();
    EXPECT_FALSE(doc.first_child()) << "a failed parse leaves the document empty";

    EXPECT_FALSE(errorOf([&] { loadDocumentText(doc, QByteArray("not xml at all")); }).isEmpty());
}

// Texts that are not one well-formed document: each is an error naming where it went wrong, and
// nothing of it is left to be read.
TEST(DocReader, TextAroundOrBesideTheDocumentElementDoesNotParse)
{
    // Two roots, text after or before the root, and documents with no root element at all; each
    // where is text the message must contain.
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"<R><SSTATE>OK</SSTATE></R><R><SSTATE>ERROR</SSTATE></R>", "column 28"},
        {"<R/>\r\n<R/>", "line 2, column 2"},
        {"<R/>\nServer busy, try later", "line 1, column 5"},
        {"502 Bad Gateway\n<R/>", "line 1, column 1"},
        {"<?xml version=\"1.0\"?>\r\n", "line 2"},
        {"<!-- nothing but a comment -->", "line 1"},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        const QString err = errorOf([&] { loadDocumentText(doc, QByteArray(c.text)); });
        EXPECT_TRUE(err.startsWith(QStringLiteral("XML parse error")) && err.contains(QString::fromLatin1(c.where)))
            << c.text << " -> " << err.toStdString();
        EXPECT_FALSE(doc.first_child()) << c.text;
    }
}

TEST(DocReader, NeverReadsExternalEntities)
{
    // A file with known content is referenced through a SYSTEM entity; its content must never show
    // up in V.
    QTemporaryDir dir;
    const QString secretFile = dir.filePath(QStringLiteral("secret.txt"));
    QFile f(secretFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TOP-SECRET");
    f.close();

    const QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [<!ENTITY x SYSTEM \"file://" +
                            secretFile.toUtf8() + "\">]>\n<R><V>&x;</V></R>";
    pugi::xml_document doc;
    // Loading with the entity left unexpanded, returning false, or throwing AppError all pass.
    try {
        if (loadDocumentText(doc, text)) {
            EXPECT_FALSE(textOf(requiredChild(doc.document_element(), "V")).contains(QStringLiteral("TOP-SECRET")));
        }
    } catch (const AppError&) {
        // refusing the document is just as safe
    }
}

}  // namespace
