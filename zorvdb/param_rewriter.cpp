#include "zorvdb/param_rewriter.h"

#include <QRegularExpression>

namespace zorvdb {

namespace {

bool isIdentStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
    }
}

// Whether the statement begins with the words "execute block", in any case and spacing.
bool isExecuteBlock(const QString& sql)
{
    static const QRegularExpression head(QStringLiteral("^\\s*execute\\s+block\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return head.match(sql).hasMatch();
}

}  // namespace

RewrittenSql rewriteParams(const QString& sql)
{
    RewrittenSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;

    // Copies sql[i, end) and moves i there.
    auto copyTo = [&](qsizetype end) {
        end = qMin(end, n);
        out.text += QStringView(sql).mid(i, end - i);
        i = end;
    };

    // In an `execute block` only the header's parameter list holds markers: in the block's body
    // ":name" is one of its own variables, which the server resolves.
    const bool block = isExecuteBlock(sql);
    int depth = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (block && c == u'(')
            ++depth;
        if (block && c == u')' && --depth == 0) {
            copyTo(n);
            break;
        }
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();

        if (c == u'\'' || c == u'"') {
            // A doubled quote inside the literal stands for the quote itself.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copyTo(j + 1);
        } else if (c == u'-' && next == u'-') {
            const qsizetype eol = sql.indexOf(u'\n', i);
            copyTo(eol < 0 ? n : eol);
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyTo(end < 0 ? n : end + 2);
        } else if ((c == u'q' || c == u'Q') && next == u'\'' && i + 2 < n
                   && (i == 0 || !isIdentChar(sql.at(i - 1)))) {
            // q'<d>...<d'>': ends at the closing delimiter followed by a quote.
            const QChar close = closingOf(sql.at(i + 2));
            qsizetype j = i + 3;
            while (j + 1 < n && !(sql.at(j) == close && sql.at(j + 1) == u'\''))
                ++j;
            copyTo(j + 2);
        } else if (c == u':' && isIdentStart(next)) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1);
            out.text += u'?';
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

}  // namespace zorvdb
