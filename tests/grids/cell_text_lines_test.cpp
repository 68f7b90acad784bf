// Breaking a cell's text into lines: at its own line ends and at blanks, never inside a word.
#include "grids/cell_text_lines.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace {

// One unit per character keeps the widths readable in the table.
int perCharacter(const QString& piece)
{
    // A piece's width is its character count. A width of 9 in the cases therefore means nine
    // characters: "один два" (8) fits, but adding " три" (12) does not.
    return int(piece.size());
}

// One row of the table: a label shown on failure, the input text, the cell width in characters,
// and the expected lines.
struct Case {
    const char* what;
    QString text;
    int width;
    QStringList lines;
};

TEST(CellTextLines, BreakAtLineEndsAndBlanksOnly)
{
    // For "ab    cd" at width 3, the four blanks at the break vanish and "cd" starts the next
    // line. "PAYMENTSCHEDULE_BI" (18 characters) at width 6 gets a line of its own, whole, rather
    // than being cut. "a\n\nb" yields a null QString for the empty middle line.
    const Case cases[] = {
        {"empty text has no lines", QString(), 10, {}},
        {"a text that fits stays one line", QStringLiteral("поставка"), 10, {QStringLiteral("поставка")}},
        {"exactly the width fits", QStringLiteral("ab cd"), 5, {QStringLiteral("ab cd")}},
        {"greedy at blanks", QStringLiteral("один два три четыре"), 9,
         {QStringLiteral("один два"), QStringLiteral("три"), QStringLiteral("четыре")}},
        {"a slash is no break", QStringLiteral("КПП 770101001 р/счет 40702810900000000001"), 22,
         {QStringLiteral("КПП 770101001 р/счет"), QStringLiteral("40702810900000000001")}},
        {"nor is a hyphen", QStringLiteral("организация-поставщик: не"), 22,
         {QStringLiteral("организация-поставщик:"), QStringLiteral("не")}},
        {"blanks at a break are dropped", QStringLiteral("ab    cd"), 3, {QStringLiteral("ab"), QStringLiteral("cd")}},
        {"inner blanks are kept", QStringLiteral("ab  cd"), 10, {QStringLiteral("ab  cd")}},
        {"indentation of a line is kept", QStringLiteral("  ab"), 10, {QStringLiteral("  ab")}},
        {"trailing blanks show nothing", QStringLiteral("ab   "), 3, {QStringLiteral("ab")}},
        {"CR LF, LF and a lone CR end lines", QStringLiteral("a\r\nb\nc\rd"), 10,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {"an empty line is kept", QStringLiteral("a\n\nb"), 10, {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"a word wider than the cell stands alone, whole", QStringLiteral("код PAYMENTSCHEDULE_BI конец"), 6,
         {QStringLiteral("код"), QStringLiteral("PAYMENTSCHEDULE_BI"), QStringLiteral("конец")}},
        {"even as the first word", QStringLiteral("01483000123240000110 x"), 10,
         {QStringLiteral("01483000123240000110"), QStringLiteral("x")}},
    };
    // Streaming c.what into the expectation names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(cellTextLines(c.text, c.width, perCharacter), c.lines) << c.what;
}

}  // namespace
