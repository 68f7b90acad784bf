// The contract document keeps short texts inside their elements to save memory; its readers
// must see the same tree as in a document parsed the ordinary way.
#include "common/app_error.h"
#include "vws/contract_document.h"
#include "vws/doc_reader.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstring>

namespace {

// Where a reader takes an element only as a text: a field under the root other than MESSAGE, a
// contract's field other than SPECS, a line's field.
bool textPlace(pugi::xml_node e, int depth)
{
    return (depth == 2 && std::strcmp(e.name(), "MESSAGE") != 0) || (depth == 5 && std::strcmp(e.name(), "SPECS") != 0)
           || depth == 7;
}

// The tree as the readers see it: every node in order, and for an element in a text's place
// only what textOf makes of it.
QString seen(pugi::xml_node n, int depth)
{
    if (n.type() == pugi::node_pcdata)
        return QStringLiteral("#") + QString::fromUtf8(n.value());
    if (n.type() == pugi::node_cdata)
        return QStringLiteral("[") + QString::fromUtf8(n.value()) + u']';
    QString out = QString::fromUtf8(n.name());
    if (textPlace(n, depth)) {
        try {
            return out + u'=' + textOf(n);
        } catch (const AppError&) {
            out += u'!';  // no text: what it holds counts
        }
    }
    out += u'(';
    for (pugi::xml_node c : n.children())
        out += seen(c, depth + 1) + u' ';
    return out + u')';
}

TEST(ContractTree, ReadersSeeTheTreeOfAnOrdinaryParse)
{
    const char* documents[] = {
        // The usual shape.
        "<R><STATUS>OK</STATUS><MESSAGE><L><C ID=\"1\"><DOC_NUMBER>К-1</DOC_NUMBER><DOC_SUMM>1,5</DOC_SUMM>"
        "<SPECS><LINE><DIRRECIP>801</DIRRECIP><M1_SUM/></LINE></SPECS></C></L></MESSAGE></R>",
        // Texts where containers are expected, at every level.
        "<R>lead<STATUS>ERR</STATUS><MESSAGE>отказ</MESSAGE></R>",
        "<R><STATUS>OK</STATUS><MESSAGE>text<L/></MESSAGE></R>",
        "<R><STATUS>OK</STATUS><MESSAGE><L>text<C ID=\"1\">x<SPECS>y<LINE>z<A>1</A></LINE></SPECS></C></L></MESSAGE></R>",
        "<R><STATUS>OK</STATUS><MESSAGE><L>только текст</L></MESSAGE></R>",
        "<R><STATUS>OK</STATUS><MESSAGE><L><C ID=\"1\"><SPECS>строка</SPECS></C><C ID=\"2\">текст</C></L></MESSAGE></R>",
        "<R><STATUS>OK</STATUS><MESSAGE><L><C ID=\"1\"><SPECS><LINE>текст</LINE></SPECS></C></L></MESSAGE></R>",
        // Mixed content and CDATA in fields.
        "<R><STATUS>a<B/>b</STATUS><MESSAGE><L><C ID=\"1\"><DOC_NUMBER>a<![CDATA[b]]></DOC_NUMBER>"
        "<DOC_SUBJ><![CDATA[c]]>d</DOC_SUBJ><DOC_DATE>e<!--x-->f</DOC_DATE><DOC_SUMM>&lt;g&gt;</DOC_SUMM>"
        "<SPECS><LINE><A>x<Y/>y</A><B><![CDATA[z]]></B></LINE></SPECS></C></L></MESSAGE></R>",
        // Deeper than any reader goes.
        "<R><STATUS>OK</STATUS><MESSAGE><L><C ID=\"1\"><SPECS><LINE><A><B><C>deep</C>tail</B></A></LINE></SPECS></C></L></MESSAGE></R>",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        const QByteArray bytes(text);
        pugi::xml_document ordinary, contract;
        ASSERT_TRUE(loadDocumentText(ordinary, bytes));
        parseContractDocument(contract, decodeContractDocument(bytes.toBase64().toStdString()));
        EXPECT_EQ(seen(contract.document_element(), 1), seen(ordinary.document_element(), 1));
    }
}

TEST(ContractTree, DeepNestingIsWalkedWithoutRecursion)
{
    QByteArray text = "<R><STATUS>OK</STATUS><MESSAGE>";
    for (int i = 0; i < 200000; ++i)
        text += "<a>t";
    for (int i = 0; i < 200000; ++i)
        text += "</a>";
    text += "</MESSAGE></R>";
    pugi::xml_document doc;
    parseContractDocument(doc, decodeContractDocument(text.toBase64().toStdString()));
    EXPECT_EQ(textOf(doc.document_element().child("STATUS")), QStringLiteral("OK"));
}

// The contract document and every other answer are judged alike: the parser's reason, or a
// fault at the top level, and where it is; the contract document names itself and its line.
TEST(ContractTree, FaultsAreReportedLikeEveryOtherDocument)
{
    const struct {
        const char* text;
        const char* ordinary;  // what loadDocumentText says
        const char* contract;  // what parseContractDocument says
    } cases[] = {
        {"<R>\n<A></B>\n</R>", "XML parse error: Start-end tags mismatch (line 2, column 6)",
         "XML parse error in the contract document: Start-end tags mismatch (line 2)"},
        {"<R/>\r\n<R/>", "XML parse error: more than one document element (line 2, column 2)",
         "XML parse error in the contract document: more than one document element (line 2)"},
        {"<R/>\nбыло занято", "XML parse error: text outside the document element (line 1, column 5)",
         "XML parse error in the contract document: text outside the document element (line 1)"},
        {"<!-- x -->", "XML parse error: No document element found (line 1, column 11)",
         "XML parse error in the contract document: No document element found (line 1)"},
    };
    const auto errorOf = [](const auto& parse) {
        try {
            parse();
        } catch (const AppError& e) {
            return e.text();
        }
        return QString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray bytes(c.text);
        pugi::xml_document ordinary, contract;
        EXPECT_EQ(errorOf([&] { loadDocumentText(ordinary, bytes); }), QString::fromUtf8(c.ordinary));
        EXPECT_EQ(errorOf([&] { parseContractDocument(contract, decodeContractDocument(bytes.toBase64().toStdString())); }),
                  QString::fromUtf8(c.contract));
        EXPECT_FALSE(ordinary.first_child());
        EXPECT_FALSE(contract.first_child());
    }
}

}  // namespace
