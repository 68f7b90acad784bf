/*
 * Reads the transfer journal to find contracts whose pre-commit "started" line was never followed
 * by a yes or no outcome, then settles them. journalRecords splits the text into fields;
 * unsettledContracts pairs started and outcome lines by database and agreement ID; settleJournal
 * reads the year's file, asks the lookup about each open contract and appends a settling line
 * through journal.addLine.
 */
#include "import/journal_settle.h"

#include "grids/grid_text.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace {

// Field order of a journal record; a record with any field count other than ColumnCount is
// ignored.
enum Column { When, User, Year, Database, Number, Sum, Supplier, Outcome, Success, AgreementId, ColumnCount };

}  // namespace

QList<QStringList> journalRecords(const QString& text)
{
    QList<QStringList> out;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, two quote characters in a row stand for one literal quote.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            record << field;
            field.clear();
        } else if (c == u'\n') {
            // A CRLF line end leaves a trailing '\r' in the last field, which is dropped; inside
            // quotes both characters stay in the field.
            if (field.endsWith(u'\r'))
                field.chop(1);
            record << field;
            out << record;
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // The last line may have lost its end (the program killed): it counts when its fields are
    // whole, which the agreement ID named twice in a started line tells.
    if (!field.isEmpty() || !record.isEmpty()) {
        record << field;
        out << record;
    }
    return out;
}

namespace {

// The ID and database name together form the key, so the same agreement ID in two databases is
// settled separately: 42 in db gives "42|db".
QString key(const QString& database, qint64 agreementId)
{
    return QString::number(agreementId) + u'|' + database;
}

QString settledText(bool written)
{
    return written ? QStringLiteral("Записан в БД ЗОРВ (проверено после прерванного переноса)")
                   : QStringLiteral("Не записан в БД ЗОРВ (проверено после прерванного переноса)");
}

}  // namespace

QList<JournalLine> unsettledContracts(const QString& journalText)
{
    const QString yes = journalSuccessText(JournalSuccess::Yes);
    const QString no = journalSuccessText(JournalSuccess::No);
    const QString unknown = journalSuccessText(JournalSuccess::Unknown);
    QList<JournalLine> started;
    QHash<QString, int> openAt;  // key → index in `started`
    QSet<QString> settled;
    for (const QStringList& r : journalRecords(journalText)) {
        if (r.size() != ColumnCount)
            continue;
        bool ok = false;
        const qint64 id = r[AgreementId].toLongLong(&ok);
        if (!ok || id <= 0)
            continue;
        const QString k = key(r[Database], id);
        if (r[Success] == unknown && r[Outcome] == TransferJournal::startedText(id)) {
            // Only the first started line of a key is kept, and a started line that follows an
            // outcome for the same key is not reopened.
            if (!openAt.contains(k) && !settled.contains(k)) {
                openAt.insert(k, int(started.size()));
                started.append({r[User], r[Year].toInt(), r[Database], r[Number], r[Sum], r[Supplier], QString(),
                                JournalSuccess::Unknown, id});
            }
        } else if (r[Success] == yes || r[Success] == no) {
            // An outcome line settles its key wherever it stands, so the filter below also drops
            // started lines settled later in the file.
            settled.insert(k);
        }
    }
    QList<JournalLine> open;
    for (const JournalLine& line : started)
        if (!settled.contains(key(line.database, line.agreementId)))
            open.append(line);
    return open;
}

int settleJournal(TransferJournal& journal, int year, const AgreementLookup& written)
{
    // An empty lookup settles nothing, and the file is not even opened.
    if (!written)
        return 0;
    QFile file(journal.filePath(year));
    if (!file.open(QIODevice::ReadOnly))
        return 0;  // no journal of that year yet, or none that can be read: nothing to settle
    const QList<JournalLine> open = unsettledContracts(QString::fromUtf8(file.readAll()));
    file.close();
    int count = 0;
    QSet<QString> unanswered;
    // Taken by copy because year, outcome and success are overwritten before the line is
    // journalled.
    for (JournalLine line : open) {
        // After one failed answer the database is not asked again, so its remaining contracts stay
        // open until the next settling.
        if (unanswered.contains(line.database))
            continue;
        const std::optional<bool> found = written(line.database, line.agreementId);
        if (!found) {
            unanswered.insert(line.database);
            continue;
        }
        // The line is journalled under the year being settled, whatever year the started line
        // recorded.
        line.year = year;
        line.outcome = settledText(*found);
        line.success = *found ? JournalSuccess::Yes : JournalSuccess::No;
        journal.addLine(line);
        ++count;
    }
    return count;
}
