#include "import/transfer_journal.h"

#include "grids/grid_text.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace {

QStringList titles()
{
    return {QStringLiteral("Дата и время"),      QStringLiteral("Пользователь ВЕЛМАР"), QStringLiteral("Год"),
            QStringLiteral("База данных ЗОРВ"),  QStringLiteral("Номер контракта"),     QStringLiteral("Сумма"),
            QStringLiteral("Поставщик"),         QStringLiteral("Результат импорта"),   QStringLiteral("Успешно"),
            QStringLiteral("ID соглашения")};
}

QByteArray lineBytes(const JournalLine& line)
{
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    return csvLine({when, spreadsheetText(line.user), QString::number(line.year), spreadsheetText(line.database),
                    spreadsheetText(line.number), spreadsheetSum(line.sum), spreadsheetText(line.supplier),
                    spreadsheetText(line.outcome), journalSuccessText(line.success),
                    line.agreementId ? QString::number(line.agreementId) : QString()})
        .toUtf8();
}

}  // namespace

QString journalSuccessText(JournalSuccess success)
{
    switch (success) {
    case JournalSuccess::Yes:
        return QStringLiteral("да");
    case JournalSuccess::No:
        return QStringLiteral("нет");
    case JournalSuccess::Unknown:
        break;
    }
    return QStringLiteral("не известно");
}

QString TransferJournal::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString TransferJournal::startedText(qint64 agreementId)
{
    return QStringLiteral("Записывается в БД ЗОРВ (ID соглашения %1)").arg(agreementId);
}

TransferJournal::TransferJournal(QString folder) : folder_(std::move(folder)) {}

QString TransferJournal::filePath(int year) const
{
    return QDir(folder_).filePath(QStringLiteral("journal-%1.csv").arg(year));
}

void TransferJournal::fail(int year, const QString& what)
{
    if (problem_.isEmpty())
        problem_ = QStringLiteral("Журнал переноса не записан (%1): %2").arg(QDir::toNativeSeparators(filePath(year)), what);
}

// Unbuffered writes, repeated until all is out: a disk that fills up first takes part of the
// bytes, and only the next write learns from the system why it takes no more. A buffered file
// gives up after the short write and can say no more than «Unknown error».
bool TransferJournal::write(QFile& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

std::unique_ptr<QFile> TransferJournal::openYear(int year)
{
    if (folder_.isEmpty()) {
        fail(year, QStringLiteral("не найдена папка данных пользователя"));
        return nullptr;
    }
    if (!QDir().mkpath(folder_)) {
        fail(year, QStringLiteral("не удалось создать папку"));
        return nullptr;
    }
    auto file = std::make_unique<QFile>(filePath(year));
    // ReadWrite to see how the file ends; Append puts every write at its end all the same.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        fail(year, file->errorString());
        return nullptr;
    }
    QByteArray lead;
    if (file->size() == 0) {
        lead = QByteArray(kUtf8Bom) + csvLine(titles()).toUtf8();
    } else {
        // A line an earlier run could not finish (a full disk, a program killed in the middle
        // of a write) is ended here, so that this line is a line of its own. Quotes come in
        // pairs in whole lines: an odd count means the cut fell inside a quoted field, which is
        // closed first, or a spreadsheet would read the lines after it into that field.
        const QByteArray before = file->seek(0) ? file->readAll() : QByteArray();
        if (before.size() != file->size()) {
            fail(year, file->errorString());
            return nullptr;
        }
        if (before.count('"') % 2 != 0)
            lead = "\"\r\n";
        else if (!before.endsWith('\n'))
            lead = "\r\n";
    }
    if (!lead.isEmpty() && !write(*file, lead)) {
        fail(year, file->errorString());
        return nullptr;
    }
    return file;
}

void TransferJournal::beginRun(const QString& user, int year, const QString& database)
{
    file_.reset();
    problem_.clear();
    user_ = user;
    year_ = year;
    database_ = database;
    file_ = openYear(year);
}

void TransferJournal::addLine(const JournalLine& line)
{
    std::unique_ptr<QFile> own;
    QFile* file = file_ && line.year == year_ ? file_.get() : nullptr;
    if (!file) {
        own = openYear(line.year);
        file = own.get();
    }
    if (!file)
        return;
    // Each line goes out whole by itself: what was written stays recorded even if the program
    // ends abruptly.
    if (!write(*file, lineBytes(line))) {
        fail(line.year, file->errorString());
        if (file == file_.get())
            file_.reset();
    }
}

void TransferJournal::addStarted(const QString& number, const QString& sum, const QString& supplier,
                                 qint64 agreementId)
{
    if (file_)
        addLine({user_, year_, database_, number, sum, supplier, startedText(agreementId), JournalSuccess::Unknown,
                 agreementId});
}

void TransferJournal::add(const QString& number, const QString& sum, const QString& supplier, const QString& outcome,
                          JournalSuccess success, qint64 agreementId)
{
    if (file_)
        addLine({user_, year_, database_, number, sum, supplier, outcome, success, agreementId});
}

void TransferJournal::endRun()
{
    if (file_)
        file_->close();
    file_.reset();
}
