// The fake service's own contracts answer, as the contracts query will meet it.
#include "vws/doc_reader.h"
#include "vws/envelope.h"
#include "vws_test_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using FakeService = VwsExchangeTest;

// Fills the request envelope with an EXEC_STORED call: the session, the procedure name, then SYEAR
// and SINN as string arguments in that order; the tests call DoRequest() after it.
void buildContractsQuery(VwsClient& dm, const QString& procedure, const QString& year, const QString& inn)
{
    pugi::xml_node payload = dm.CreateRequestEnvelope("EXEC_STORED");
    appendTextElement(payload, "SSESSION", dm.SESSION_ID);
    appendTextElement(payload, "SSTORED", procedure);
    pugi::xml_node args = payload.append_child("XARGUMENTS");
    for (const auto& [name, value] : {std::pair{"SYEAR", year}, std::pair{"SINN", inn}}) {
        pugi::xml_node arg = args.append_child("XARGUMENT");
        appendTextElement(arg, "SNAME", QString::fromLatin1(name));
        appendTextElement(arg, "SDATA_TYPE", QStringLiteral("STR"));
        appendTextElement(arg, "VALUE", value);
    }
}

// The CB64XML argument of the answer in the module document, decoded.
QByteArray carriedDocument(VwsClient& dm)
{
    pugi::xml_node root = dm.XMLDocumentVWS.document_element();
    EXPECT_EQ(textOf(requiredChild(root, "SSTATE")), QStringLiteral("OK"));
    // The argument is taken by position, the first child of XPAYLOAD's first child; the SNAME
    // check confirms it is CB64XML.
    pugi::xml_node arg = childAt(childAt(requiredChild(root, "XPAYLOAD"), 0), 0);
    EXPECT_EQ(textOf(requiredChild(arg, "SNAME")), QStringLiteral("CB64XML"));
    // An empty VALUE is a null value, so asText() throws and fails the test instead of decoding
    // nothing.
    return QByteArray::fromBase64(asText(valueOf(requiredChild(arg, "VALUE"))).toLatin1());
}

TEST_F(FakeService, HandsOutTheContractDocumentOfTheYearAndInn)
{
    QTemporaryDir data;
    const QByteArray doc2024 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RESULT><STATUS>OK</STATUS><MESSAGE><CONTRACTS>"
                               "<CONTRACT ID=\"1\"><DOC_SUBJ>Поставка бумаги</DOC_SUBJ></CONTRACT></CONTRACTS></MESSAGE></RESULT>\n";
    // Named after the year and INN the first query sends.
    QFile file(data.filePath(QStringLiteral("2024_7701234567.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(doc2024.repeated(20));  // long enough for a base64 text of several lines
    file.close();
    server().setContractPath(data.path());

    dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    dm->DoRequest();
    dm->ProcessLogonResponse();
    ASSERT_FALSE(dm->SESSION_ID.isEmpty());

    buildContractsQuery(*dm, QStringLiteral("PR_VWS_CNTR4ZORV"), QStringLiteral("2024"), QStringLiteral("7701234567"));
    dm->DoRequest();
    // All twenty copies must survive base64 encoding and decoding byte for byte.
    EXPECT_EQ(carriedDocument(*dm), doc2024.repeated(20));

    // A year without a document: the carried document refuses by itself.
    buildContractsQuery(*dm, QStringLiteral("PR_VWS_CNTR4ZORV"), QStringLiteral("2023"), QStringLiteral("7701234567"));
    dm->DoRequest();
    pugi::xml_document inner;
    // The service itself still answers OK; the refusal lies in the carried document, whose STATUS
    // is not OK and whose MESSAGE explains.
    ASSERT_TRUE(loadDocumentText(inner, carriedDocument(*dm)));
    EXPECT_NE(textOf(requiredChild(inner.document_element(), "STATUS")), QStringLiteral("OK"));
    EXPECT_FALSE(textOf(requiredChild(inner.document_element(), "MESSAGE")).isEmpty());
}

TEST_F(FakeService, RefusesContractsQueriesWithoutAValidSessionOrProcedure)
{
    // A document is in place, so a refusal can come only from the forged session.
    server().putContractDocument(QStringLiteral("2024"), QStringLiteral("1"), "<R/>");
    dm->SESSION_ID = QStringLiteral("FORGED");
    buildContractsQuery(*dm, QStringLiteral("PR_VWS_CNTR4ZORV"), QStringLiteral("2024"), QStringLiteral("1"));
    dm->DoRequest();
    pugi::xml_node root = dm->XMLDocumentVWS.document_element();
    EXPECT_NE(textOf(requiredChild(root, "SSTATE")), QStringLiteral("OK"));
    // The refusal carries an error text in XPAYLOAD's SMESSAGE that starts with "ORA-".
    EXPECT_TRUE(textOf(requiredChild(requiredChild(root, "XPAYLOAD"), "SMESSAGE")).startsWith(QStringLiteral("ORA-")));

    dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    dm->DoRequest();
    dm->ProcessLogonResponse();
    // With a real session, an unknown procedure name is refused as well.
    buildContractsQuery(*dm, QStringLiteral("PR_OTHER"), QStringLiteral("2024"), QStringLiteral("1"));
    dm->DoRequest();
    EXPECT_NE(textOf(requiredChild(dm->XMLDocumentVWS.document_element(), "SSTATE")), QStringLiteral("OK"));
}

}  // namespace
