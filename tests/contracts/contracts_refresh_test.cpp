// The refresh of the contracts tab against the fake service over HTTPS: what the grid shows,
// which messages appear and how both buttons are left.
#include "contracts_fixture.h"
#include "grids/row_marks.h"
#include "vws_answers.h"

#include <functional>

namespace {

using ContractsRefresh = ContractsRefreshTest;

// Three contracts as the service writes them. The declaration names another encoding, which is
// not used: the bytes are UTF-8. The second child of MESSAGE is no contract list and is ignored.
const QByteArray kThreeContracts =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<RESULT><STATUS>OK</STATUS><MESSAGE><CONTRACTS>\n"
    "  <CONTRACT ID=\"К-101\"><DOC_NUMBER>0148300012325000001</DOC_NUMBER><DOC_DATE>2025-03-12</DOC_DATE>"
    "<DOC_SUMM>1234,50</DOC_SUMM><SUPP_CODE>ООО «Альфа-Снаб»</SUPP_CODE>"
    "<DOC_SUBJ>Поставка бумаги &amp; картриджей</DOC_SUBJ><SPECS/></CONTRACT>\n"
    "  <CONTRACT ID=\"102\"><DOC_SUBJ>Ремонт кровли</DOC_SUBJ><DOC_NUMBER>Д-2</DOC_NUMBER>"
    "<DOC_DATE>2025-04-01</DOC_DATE><DOC_SUMM>1234.50</DOC_SUMM><SUPP_INN>7712345678</SUPP_INN></CONTRACT>\n"
    "  <CONTRACT ID=\"103\"><DOC_NUMBER>old</DOC_NUMBER><DOC_NUMBER>3</DOC_NUMBER><DOC_DATE>2025-05-20</DOC_DATE>"
    "<DOC_SUMM>0.01</DOC_SUMM><SUPP_CODE>ИП Петров</SUPP_CODE><DOC_SUBJ><![CDATA[Услуги <связи>]]></DOC_SUBJ></CONTRACT>\n"
    "</CONTRACTS><NOT_A_LIST><CONTRACT ID=\"999\"/></NOT_A_LIST></MESSAGE></RESULT>\n";

// Columns 0..5 of the first contract: number, date, sum, supplier, subject, then the ID attribute
// last. The entity &amp; arrives as a plain ampersand, and the sum keeps its comma as written.
const QString kFirstRow = QStringLiteral("0148300012325000001|2025-03-12|1234,50|ООО «Альфа-Снаб»|Поставка бумаги & картриджей|К-101");

// The refresh sends the chosen year and the customer's INN to the stored procedure, and the fake
// service answers with the document put here for that pair.
TEST_F(ContractsRefresh, ThreeContractsFillTheGridAsWritten)
{
    server().putContractDocument(QStringLiteral("2025"), QString::fromLatin1(kInn), kThreeContracts);
    ASSERT_EQ(refresh(), QString());

    // Built from the session id that the logon in SetUp stored; SYEAR comes before SINN, and both
    // are sent as strings.
    const QByteArray expectedPayload =
        "<XPAYLOAD><SSESSION>" + dm->SESSION_ID.toUtf8() + "</SSESSION><SSTORED>PR_VWS_CNTR4ZORV</SSTORED>"
        "<XARGUMENTS><XARGUMENT><SNAME>SYEAR</SNAME><SDATA_TYPE>STR</SDATA_TYPE><VALUE>2025</VALUE></XARGUMENT>"
        "<XARGUMENT><SNAME>SINN</SNAME><SDATA_TYPE>STR</SDATA_TYPE><VALUE>7701234567</VALUE></XARGUMENT>"
        "</XARGUMENTS></XPAYLOAD>";
    // The last recorded request is the refresh's own; the logon made in SetUp comes before it.
    const RecordedRequest sent = requests().last();
    // Matching up to the closing tag and CRLF pins the payload right after the action and at the
    // end of the request.
    EXPECT_TRUE(sent.body.contains("<SCODE>EXEC_STORED</SCODE></XACTION>" + expectedPayload + "</XREQUEST>\r\n"))
        << sent.body.toStdString();

    // Three rows, not four: the fixture's stale row is replaced, and the contract under NOT_A_LIST
    // is never read.
    ASSERT_EQ(grid.dataRowCount(), 3);
    EXPECT_EQ(rowText(1), kFirstRow);
    // Row 2 shows that child order does not matter and that SUPP_INN does not fill the supplier
    // column, which stays empty.
    EXPECT_EQ(rowText(2), QStringLiteral("Д-2|2025-04-01|1234.50||Ремонт кровли|102"));
    // Row 3: of two DOC_NUMBER elements the later one is shown, and CDATA text is taken unchanged.
    EXPECT_EQ(rowText(3), QStringLiteral("3|2025-05-20|0.01|ИП Петров|Услуги <связи>|103"));
    // Each new data row starts with kMarkUntagged.
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(grid.mark(row), kMarkUntagged) << row;
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("Номер контракта"));  // the title row is kept

    // No box on success, and both buttons end up enabled.
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(controls.contractsUpdateBtnEnabled);
    EXPECT_TRUE(controls.contractImportEnabled);
    EXPECT_EQ(rootName(), QStringLiteral("RESULT"));  // the contract document stays for the transfer
}

// Three refreshes in a row: the second's single row replaces the three, and the third's empty list
// clears the grid yet still enables both buttons.
TEST_F(ContractsRefresh, EachRefreshReplacesTheRowsAndAnEmptyListStillEnablesBoth)
{
    const QString year = QStringLiteral("2025");
    const QString inn = QString::fromLatin1(kInn);
    server().putContractDocument(year, inn, kThreeContracts);
    ASSERT_EQ(refresh(), QString());
    ASSERT_EQ(grid.dataRowCount(), 3);
    // Double-clicking row 1 before the next refresh checks that the row taking its place starts
    // untagged again.
    GridDblClick(grid, 1);

    // The contract element is named C here, not CONTRACT: any child of the list counts as a
    // contract, whatever its name, and a contract with only a number fills columns 0 and 5.
    server().putContractDocument(year, inn, contractDocument("<C ID=\"7\"><DOC_NUMBER>7</DOC_NUMBER></C>"));
    ASSERT_EQ(refresh(), QString());
    ASSERT_EQ(grid.dataRowCount(), 1);
    EXPECT_EQ(rowText(1), QStringLiteral("7|||||7"));
    EXPECT_EQ(grid.mark(1), kMarkUntagged);

    server().putContractDocument(year, inn, contractDocument(""));
    ASSERT_EQ(refresh(), QString());
    EXPECT_EQ(grid.dataRowCount(), 0);
    // With no data rows, row 1 reads as six empty cells.
    EXPECT_EQ(rowText(1), QStringLiteral("|||||"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(controls.contractsUpdateBtnEnabled);
    EXPECT_TRUE(controls.contractImportEnabled);
}

// Index 1 of the year list picks 2024, which goes out in SYEAR and is kept in contractsYear.
TEST_F(ContractsRefresh, PreviousYearTravelsInSyear)
{
    controls.contractYearIndex = 1;
    server().putContractDocument(QStringLiteral("2024"), QString::fromLatin1(kInn),
                                 contractDocument("<C ID=\"24\"><DOC_DATE>2024-12-28</DOC_DATE></C>"));
    ASSERT_EQ(refresh(), QString());
    EXPECT_TRUE(requests().last().body.contains("<SNAME>SYEAR</SNAME><SDATA_TYPE>STR</SDATA_TYPE><VALUE>2024</VALUE>"));
    EXPECT_EQ(controls.contractsYear, QStringLiteral("2024"));  // what the transfer compares with
    ASSERT_EQ(grid.dataRowCount(), 1);
    // Only DOC_DATE and the ID are given, so the other four cells are empty.
    EXPECT_EQ(rowText(1), QStringLiteral("|2024-12-28||||24"));
}

// Every outcome of a refresh: the answer (scripted in front of the service, or the contract
// document it hands out), then what the user sees.
struct Outcome {
    // Also the test's name suffix, given by the name generator of the instantiation below.
    const char* name;
    QByteArray scripted;  // an answer body in place of the service's own, or
    QByteArray document;  // the contract document the service carries in CB64XML
    // The texts of the boxes shown, in order; an empty list means no box.
    QStringList messages;
    bool updateEnabled;
    bool importEnabled;
    // Data rows left in the grid after the refresh.
    int rows;
    QString error;    // part of the error thrown for the general error box; "" = none
    QString row1;     // columns 0..5 of row 1, when checked
    const char* root; // the module document's root afterwards ("" = none), when not null
};

// One contract with all five shown fields; kOneRow is its row as the grid must show it.
const QByteArray kOneContract = contractDocument(
    "<C ID=\"1\"><DOC_NUMBER>1</DOC_NUMBER><DOC_DATE>2025-01-09</DOC_DATE><DOC_SUMM>10</DOC_SUMM>"
    "<SUPP_CODE>Бета</SUPP_CODE><DOC_SUBJ>Связь</DOC_SUBJ></C>");
const QString kOneRow = QStringLiteral("1|2025-01-09|10|Бета|Связь|1");

// The base64 of a document broken by every kind of character outside the alphabet.
QByteArray scatteredBase64(const QByteArray& document)
{
    const QByteArray flat = document.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < flat.size(); ++i) {
        out.append(flat[i]);
        // A line break follows every seventh character and the stray run every thirteenth; at
        // index 90 (90 % 7 == 6, 90 % 13 == 12) both follow, one after the other.
        if (i % 7 == 6)
            out.append("\n");
        if (i % 13 == 12)
            out.append(" \t-!.\r\n");
    }
    return out;
}

// Cases with scripted set replace the whole answer of the service; cases with document keep an
// accepted answer and vary only what CB64XML carries. The outer refusal loses its leading ORA
// code, while the inner one, in a document with STATUS ERROR, is shown unchanged. A document
// argument that is not first is still found, and the contract without ID stops the refresh with an
// error naming ID, so contract 3 gets no row.
const QList<Outcome> kOutcomes = {
    {"OuterRefusalIsCutByOraMessage", vwsanswer::refused(QStringLiteral("ORA-20010: Нет прав на процедуру\nORA-06512: at line 1")), {},
     {QStringLiteral("Нет прав на процедуру\nORA-06512: at line 1")}, false, false, 0, {}, {}, {}},
    {"PayloadBeforeFailedStateGivesAnEmptyMessage",
     "<R><XPAYLOAD><SMESSAGE>ORA-20011: не показывается</SMESSAGE></XPAYLOAD><SSTATE>ERROR</SSTATE></R>", {},
     {QString()}, false, false, 0, {}, {}, {}},
    {"UnknownRootChild",
     "<R><SSTATE>OK</SSTATE><XPAYLOAD><XARGUMENTS>" + documentArgument(kOneContract) + "</XARGUMENTS></XPAYLOAD><SDEBUG>1</SDEBUG></R>", {},
     {QStringLiteral("Ошибка обработки данных #1")}, false, false, 0, {}, {}, {}},
    {"UnknownRootChildThenRefusal",
     "<R><SDEBUG/><XPAYLOAD><SMESSAGE>ORA-20005: Сеанс истёк</SMESSAGE></XPAYLOAD></R>", {},
     {QStringLiteral("Сеанс истёк")}, false, false, 0, {}, {}, {}},
    {"StateOkWithoutPayload", "<R><SSTATE>OK</SSTATE></R>", {}, {}, false, false, 0, QStringLiteral("XML"), {}, {}},
    {"RefusalWithoutMessage", "<R><SSTATE>ERROR</SSTATE><XPAYLOAD/></R>", {}, {}, false, false, 0, QStringLiteral("XML"), {}, {}},
    {"ArgumentWithoutNameBeforeTheDocument",
     answerWithArguments("<XARGUMENT><VALUE>1</VALUE></XARGUMENT>" + documentArgument(kOneContract)), {},
     {QStringLiteral("Ошибка обработки данных #2")}, false, false, 0, {}, {}, {}},
    {"NoDocumentArgument", answerWithArguments("<XARGUMENT><SNAME>RC</SNAME><VALUE>0</VALUE></XARGUMENT>"), {},
     {QStringLiteral("Ошибка обработки данных #3")}, true, false, 0, {}, {}, "XRESPONSE"},
    {"DocumentSecondOfThreeArguments",
     answerWithArguments("<XARGUMENT><SNAME>RC</SNAME><VALUE>0</VALUE></XARGUMENT>" + documentArgument(kOneContract) +
                         "<XARGUMENT><VALUE>never read</VALUE></XARGUMENT>"), {},
     {}, true, true, 1, {}, kOneRow, "RESULT"},
    {"Base64BrokenByLineBreaksBlanksAndStrayCharacters",
     answerWithArguments("<XARGUMENT><SNAME>CB64XML</SNAME><VALUE>" + scatteredBase64(kOneContract) + "</VALUE></XARGUMENT>"), {},
     {}, true, true, 1, {}, kOneRow, {}},
    {"EmptyDocumentArgument", answerWithArguments("<XARGUMENT><SNAME>CB64XML</SNAME><VALUE/></XARGUMENT>"), {},
     {}, false, false, 0, QStringLiteral("VALUE"), {}, {}},
    {"DecodedDocumentDoesNotParse", {}, "<RESULT><STATUS>OK</STATUS><MESSAGE><CONTRACTS>", {}, false, false, 0,
     QStringLiteral("XML parse error"), {}, ""},
    {"DecodedDocumentWithASecondRootDoesNotParse", {},
     "<RESULT><STATUS>OK</STATUS><MESSAGE><CONTRACTS/></MESSAGE></RESULT><RESULT/>", {}, false, false, 0,
     QStringLiteral("more than one document element"), {}, ""},
    {"DecodedDocumentWithTrailingTextDoesNotParse", {},
     "<RESULT><STATUS>OK</STATUS><MESSAGE><CONTRACTS/></MESSAGE></RESULT>\nпродолжение следует", {}, false, false, 0,
     QStringLiteral("text outside the document element"), {}, ""},
    {"InnerRefusalShownUnchanged", {},
     "<RESULT><STATUS>ERROR</STATUS><MESSAGE>ORA-20001: Организация «Ромашка» не найдена</MESSAGE></RESULT>",
     {QStringLiteral("ORA-20001: Организация «Ромашка» не найдена")}, true, false, 0, {}, {}, "RESULT"},
    {"UnknownChildOfTheDocumentRoot", {}, "<RESULT><STATUS>OK</STATUS><MESSAGE><L/></MESSAGE><ERRORS/></RESULT>",
     {QStringLiteral("Ошибка обработки данных #3")}, true, false, 0, {}, {}, {}},
    {"SuccessWithoutMessage", {}, "<RESULT><STATUS>OK</STATUS></RESULT>", {}, false, false, 0, QStringLiteral("XML"), {}, {}},
    {"ContractWithoutIdKeepsTheRowsBeforeIt", {},
     contractDocument("<C ID=\"1\"><DOC_NUMBER>1</DOC_NUMBER><DOC_DATE>2025-01-09</DOC_DATE><DOC_SUMM>10</DOC_SUMM>"
                      "<SUPP_CODE>Бета</SUPP_CODE><DOC_SUBJ>Связь</DOC_SUBJ></C><C><DOC_NUMBER>2</DOC_NUMBER></C><C ID=\"3\"/>"),
     {}, false, false, 2, QStringLiteral("ID"), kOneRow, {}},
    {"ShownElementPresentButEmpty", {}, contractDocument("<C ID=\"1\"><DOC_NUMBER>1</DOC_NUMBER><DOC_SUMM/></C>"),
     {}, false, false, 1, QStringLiteral("DOC_SUMM"), QStringLiteral("1|||||1"), {}},
    {"IllFormedUtf8BecomesReplacementCharacters", {},
     contractDocument("<C ID=\"1\"><DOC_SUBJ>Ок\xD0 \xFF\xC0\xAF</DOC_SUBJ><SUPP_CODE>\xED\xA0\x80</SUPP_CODE></C>"),
     {}, true, true, 1, {}, QStringLiteral("|||\uFFFD\uFFFD\uFFFD|Ок\uFFFD \uFFFD\uFFFD\uFFFD|1"), {}},
    {"EmptyAnswer", QByteArray(""), {},
     {QStringLiteral("Ответ от Велмар не содержит данных")}, false, false, 0, {}, {}, {}},
};

// Adds the outcome as a parameter to the logged-on fixture, so each case starts from the stale row
// and the 2025 year list.
class RefreshOutcome : public ContractsRefreshTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(RefreshOutcome, GridMessagesAndButtons)
{
    const Outcome& c = GetParam();
    // A set document means the service builds its normal answer around it; otherwise the scripted
    // body is served as the next answer.
    if (!c.document.isNull())
        server().putContractDocument(QStringLiteral("2025"), QString::fromLatin1(kInn), c.document);
    else
        server().enqueue(ScriptedAnswer::xml(c.scripted));

    const QString error = refresh();
    // c.error holds only part of the text, so the match is by contains.
    if (c.error.isEmpty())
        EXPECT_EQ(error, QString());
    else
        EXPECT_TRUE(error.contains(c.error)) << "error: " << error.toStdString();

    EXPECT_EQ(boxes.messages(), c.messages);
    // Every box shown, whatever its text, carries the error icon.
    for (const auto& shown : boxes.shown)
        EXPECT_EQ(shown.icon, ModalBoxes::Icon::Error);
    EXPECT_EQ(controls.contractsUpdateBtnEnabled, c.updateEnabled);
    EXPECT_EQ(controls.contractImportEnabled, c.importEnabled);
    EXPECT_EQ(grid.dataRowCount(), c.rows);
    // Whenever no rows remain, cell 0 of row 1 must be empty, so the stale row from SetUp did not
    // outlive the refresh.
    if (c.rows == 0) {
        EXPECT_EQ(grid.cell(0, 1), QString());  // the stale row is gone
    }
    if (!c.row1.isEmpty()) {
        EXPECT_EQ(rowText(1), c.row1);
    }
    // A null root skips the check; an empty one means the module document ends up with no root.
    if (c.root) {
        EXPECT_EQ(rootName(), QString::fromUtf8(c.root));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RefreshOutcome, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The demo data set as the demo service serves it: for the demo customer only, with the year
// asked for written into its dates.
TEST_F(ContractsRefreshTest, DemoDataSetServedForTheDemoCustomer)
{
    // Restore clears both settings on the server when the test ends, even after a failed ASSERT
    // returns early from the body.
    server().setContractPath(QStringLiteral(ZV_DEMO_CONTRACTS));
    server().setContractInn(QString::fromLatin1(kInn));
    struct Restore {
        FakeVwsServer& s;
        ~Restore()
        {
            s.setContractPath(QString());
            s.setContractInn(QString());
        }
    } restore{server()};

    // Asks for 2024: the demo set has its dates rewritten to the year asked for, which the loop
    // checks in column 1.
    controls.contractYearIndex = 1;
    ASSERT_EQ(refresh(), QString());
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The demo set holds 36 contracts, each with an ID.
    ASSERT_EQ(grid.dataRowCount(), 36);
    for (int row = 1; row <= grid.dataRowCount(); ++row) {
        EXPECT_TRUE(grid.cell(1, row).startsWith(QStringLiteral("2024-"))) << rowText(row).toStdString();
        EXPECT_FALSE(grid.cell(ContractsColumn::ContractId, row).isEmpty());
    }
    EXPECT_TRUE(controls.contractImportEnabled);

    // For any INN other than the one set, the demo service has no contracts: one box names the INN
    // and year, the grid empties, and only the update button stays enabled.
    controls.customerInn = QStringLiteral("7709876543");
    ASSERT_EQ(refresh(), QString());
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Нет контрактов ИНН 7709876543 за 2024 год")});
    EXPECT_EQ(grid.dataRowCount(), 0);
    EXPECT_TRUE(controls.contractsUpdateBtnEnabled);
    EXPECT_FALSE(controls.contractImportEnabled);
}

}  // namespace
