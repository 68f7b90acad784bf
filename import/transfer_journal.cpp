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
            QStringLiteral("Поставщик"),         QStringLiteral("Результат импорта"),   QStringLiteral("Успешно")};
}

}  // namespace

QString TransferJournal::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

TransferJournal::TransferJournal(QString folder) : folder_(std::move(folder)) {}

QString TransferJournal::filePath(int year) const
{
    return QDir(folder_).filePath(QStringLiteral("journal-%1.csv").arg(year));
}

void TransferJournal::fail(const QString& what)
{
    if (problem_.isEmpty())
        problem_ = QStringLiteral("Журнал переноса не записан (%1): %2").arg(QDir::toNativeSeparators(filePath(year_)), what);
    file_.reset();
}

void TransferJournal::beginRun(const QString& user, int year, const QString& database)
{
    file_.reset();
    problem_.clear();
    user_ = user;
    year_ = year;
    database_ = database;
    if (folder_.isEmpty()) {
        fail(QStringLiteral("не найдена папка данных пользователя"));
        return;
    }
    if (!QDir().mkpath(folder_)) {
        fail(QStringLiteral("не удалось создать папку"));
        return;
    }
    auto file = std::make_unique<QFile>(filePath(year));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(file->errorString());
        return;
    }
    file_ = std::move(file);
    if (file_->size() == 0) {
        const QByteArray head = QByteArray(kUtf8Bom) + csvLine(titles()).toUtf8();
        if (file_->write(head) != head.size() || !file_->flush())
            fail(file_->errorString());
    }
}

void TransferJournal::add(const QString& number, const QString& sum, const QString& supplier, const QString& outcome,
                          bool success)
{
    if (!file_)
        return;
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QByteArray line = csvLine({when, user_, QString::number(year_), database_, number, sum, supplier, outcome,
                                     success ? QStringLiteral("да") : QStringLiteral("нет")})
                                .toUtf8();
    // Flushed line by line: what was written stays recorded even if the program ends abruptly.
    if (file_->write(line) != line.size() || !file_->flush())
        fail(file_->errorString());
}

void TransferJournal::endRun()
{
    if (file_)
        file_->close();
    file_.reset();
}
