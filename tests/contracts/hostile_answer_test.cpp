// Answers built to hurt: huge, deeply nested, or playing entity tricks. Each ends in a message
// or an error, never a crash, a hang or an expanded entity.
#include "app/contracts_refresh.h"
#include "common/app_error.h"
#include "common/main_controls.h"
#include "contract_source.h"
#include "contracts_fixture.h"
#include "grids/grid_model.h"
#include "prepared_answer.h"
#include "scripted_boxes.h"
#include "vws/vws_client.h"

#include <gtest/gtest.h>

namespace {

struct Outcome {
    QStringList messages;
    QString error;  // "" when none
    int rows = 0;
};

// The answer as it arrives, processed straight away: no service involved.
Outcome process(const QByteArray& answer, GridModel& grid)
{
    ScriptedBoxes boxes;
    VwsClient dm(boxes, std::make_unique<PreparedAnswer>(answer));
    MainControls controls;
    Outcome out;
    try {
        dm.CreateContractsRequest(QStringLiteral("2025"), QStringLiteral("7701234567"));
        dm.DoRequest();
        applyContractsOutcome(dm.ProcessContractsResponse(), boxes, grid, controls);
    } catch (const AppError& e) {
        out.error = e.text();
    }
    out.messages = boxes.messages();
    out.rows = grid.dataRowCount();
    return out;
}

QByteArray nested(const QByteArray& name, int depth)
{
    return ("<" + name + ">").repeated(depth) + ("</" + name + ">").repeated(depth);
}

QByteArray carrying(const QByteArray& document)
{
    return answerWithArguments(documentArgument(document));
}

TEST(HostileAnswer, NestedAHundredThousandLevels)
{
    const QByteArray deep = nested("a", 100000);
    GridModel grid(QStringLiteral("g"));
    GridUpdate(grid, 2);

    // In the answer's root: an element the envelope does not have.
    EXPECT_EQ(process("<R>" + deep + "</R>", grid).messages, QStringList{QStringLiteral("Ошибка обработки данных #1")});
    // In place of the base64 text: no text to decode.
    EXPECT_TRUE(process(answerWithArguments("<X><SNAME>CB64XML</SNAME><VALUE>" + deep + "</VALUE></X>"), grid)
                    .error.contains(QStringLiteral("VALUE")));
    // Inside a shown element of the contract document: the row stays, the refresh stops.
    const Outcome inner = process(carrying(contractDocument("<C ID=\"1\"><DOC_SUBJ>" + deep + "</DOC_SUBJ></C>")), grid);
    EXPECT_TRUE(inner.error.contains(QStringLiteral("DOC_SUBJ"))) << inner.error.toStdString();
    EXPECT_EQ(inner.rows, 1);
    // Nested inside the DTD.
    const QByteArray dtd = "<!DOCTYPE R [" + QByteArray("<!ELEMENT a ANY>").repeated(1000) +
                           QByteArray("<![INCLUDE[").repeated(50000) + "]]>" + "]>";
    const Outcome dtdOutcome = process(carrying(dtd + "<R><STATUS>OK</STATUS></R>"), grid);
    EXPECT_FALSE(dtdOutcome.error.isEmpty());
}

TEST(HostileAnswer, EntitiesAreNeverExpanded)
{
    QByteArray dtd = "<!DOCTYPE RESULT [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        dtd += "<!ENTITY lol" + QByteArray::number(i) + " \"" +
               ("&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ";").repeated(10) + "\">\n";
    dtd += "<!ENTITY xxe SYSTEM \"file:///etc/passwd\">\n<!ENTITY % ext SYSTEM \"https://127.0.0.1:1/x.dtd\"> %ext;\n]>\n";
    const QByteArray document = dtd + "<RESULT><STATUS>OK</STATUS><MESSAGE><L>"
                                      "<C ID=\"&xxe;\"><DOC_SUBJ>&lol9;</DOC_SUBJ><DOC_NUMBER>&xxe;&#1046;&amp;</DOC_NUMBER></C>"
                                      "</L></MESSAGE></RESULT>";
    GridModel grid(QStringLiteral("g"));
    GridUpdate(grid, 2);
    const Outcome out = process(carrying(document), grid);
    ASSERT_EQ(out.error, QString());
    ASSERT_EQ(out.rows, 1);
    // XML's own references are read; declared entities stay as written.
    EXPECT_EQ(grid.cell(4, 1), QStringLiteral("&lol9;"));
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("&xxe;Ж&"));
    EXPECT_EQ(grid.cell(5, 1), QStringLiteral("&xxe;"));

    // The same in the answer itself: the refusal's text is not expanded either.
    const Outcome outer = process("<!DOCTYPE R [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                  "<R><SSTATE>E</SSTATE><XPAYLOAD><SMESSAGE>&e;</SMESSAGE></XPAYLOAD></R>", grid);
    EXPECT_EQ(outer.messages, QStringList{QStringLiteral("&e;")});
}

TEST(HostileAnswer, HundredMegabyteAnswer)
{
    // One contract whose subject fills some 75 MB: about 100 MB of base64.
    const QByteArray subject = QByteArray("Ж").repeated(37'500'000);
    GridModel grid(QStringLiteral("g"));
    GridUpdate(grid, 2);
    const Outcome big = process(carrying(contractDocument("<C ID=\"1\"><DOC_SUBJ>" + subject + "</DOC_SUBJ></C>")), grid);
    EXPECT_EQ(big.error, QString());
    ASSERT_EQ(big.rows, 1);
    EXPECT_EQ(grid.cell(4, 1).size(), 37'500'000);

    // As much base64 text that holds nothing.
    grid.clearDataRows();
    const Outcome junk = process(answerWithArguments("<X><SNAME>CB64XML</SNAME><VALUE>" +
                                                     QByteArray("!").repeated(100'000'000) + "</VALUE></X>"), grid);
    EXPECT_TRUE(junk.error.contains(QStringLiteral("no document element"), Qt::CaseInsensitive)) << junk.error.toStdString();
}

}  // namespace
