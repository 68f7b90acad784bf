/*
 * Breaks a cell's text into the lines it is drawn in. cellTextLines folds every line-end form into
 * LF and hands each resulting paragraph to breakParagraph, which adds words greedily while the
 * measured width still fits.
 */
#include "grids/cell_text_lines.h"

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

void breakParagraph(const QString& paragraph, int width, const TextAdvance& advance, QStringList& lines)
{
    QString line;
    bool lineStarted = false;  // the paragraph's first word is placed
    qsizetype i = 0;
    const qsizetype n = paragraph.size();
    // Each pass takes one run of blanks and the word after it; i then stands at the word's end.
    while (i < n) {
        qsizetype wordStart = i;
        while (wordStart < n && isBlank(paragraph[wordStart]))
            ++wordStart;
        qsizetype wordEnd = wordStart;
        while (wordEnd < n && !isBlank(paragraph[wordEnd]))
            ++wordEnd;
        const QString blanks = paragraph.mid(i, wordStart - i);
        const QString word = paragraph.mid(wordStart, wordEnd - wordStart);
        i = wordEnd;
        // Only blanks remain, so they are dropped rather than making the line wider.
        if (word.isEmpty())
            break;  // blanks at the end of the line show nothing

        // The first word is placed whatever its width, so a word wider than the cell stands alone
        // on its line.
        if (!lineStarted) {
            line = blanks + word;  // the paragraph's own indentation is kept
            lineStarted = true;
            continue;
        }
        const QString candidate = line + blanks + word;
        if (advance(candidate) <= width) {
            line = candidate;
            continue;
        }
        // The word does not fit: the blanks before it are dropped at the break. For example, if
        // advance("ab cd") is 60 and width is 50, the lines are "ab" and "cd".
        lines.append(line);
        line = word;
    }
    // Runs for every paragraph, so an empty or all-blank paragraph (as between the two LFs of
    // "a\n\nb") still gives one empty line.
    lines.append(line);
}

}  // namespace

QStringList cellTextLines(const QString& text, int width, const TextAdvance& advance)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString normalised = text;
    // CR LF must become LF before lone CRs are replaced, or it would count as two line ends.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\r', u'\n');
    for (const QString& paragraph : normalised.split(u'\n'))
        breakParagraph(paragraph, std::max(width, 1), advance, lines);
    return lines;
}
