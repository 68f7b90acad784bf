// The journal that lasts: every run's contracts appended to the year's CSV file, read back with a
// CSV reader; a journal that cannot be written never fails the transfer.
#include "transfer_fixture.h"

#include "import/transfer_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using contractxml::contract;

namespace {

// A reader of ';'-separated text as a spreadsheet reads it: quoted fields may hold ';', doubled
// quotes and line breaks; records end with CR LF.
QList<QStringList> readCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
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
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "the file does not end with a whole record";
    return records;
}

class JournalTest : public TransferTest {
protected:
    TransferContext journalled()
    {
        TransferContext ctx = context();
        ctx.journal = &journal;
        ctx.userName = QStringLiteral("DEMO");
        return ctx;
    }
    void transferJournalled()
    {
        TransferContext ctx = journalled();
        ContractImportClick(ctx);
    }

    QTemporaryDir dir;
    TransferJournal journal{dir.filePath(QStringLiteral("данные/zorv2velmar"))};
};

TEST_F(JournalTest, TwoRunsLeaveBothRunsContractsInTheYearsFileInOrder)
{
    // Tagged as Space on one row, Space on a range and «Отметить выделенные» would tag them.
    load({contract(QStringLiteral("1")), contract(QStringLiteral("2")), contract(QStringLiteral("3")),
          contract(QStringLiteral("4")), contract(QStringLiteral("5"))},
         {false, false, false, false, false});
    ToggleRows(contractsGrid, {2});
    ToggleRows(contractsGrid, {3, 4});
    ToggleRows(contractsGrid, {4});
    SetRowsTagged(contractsGrid, {5}, true);
    transferJournalled();
    EXPECT_EQ(agreementNumbers(), (QStringList{QStringLiteral("К-2"), QStringLiteral("К-3"), QStringLiteral("К-5")}));
    EXPECT_EQ(gridIds(), (QStringList{QStringLiteral("1"), QStringLiteral("4")}));

    // The second run: «Отметить все» over new contracts, one of which fails.
    DeleteAllRows(contractsGrid);
    auto failing = contract(QStringLiteral("7"));
    failing.fields[QStringLiteral("SUPP_ACC")] = QStringLiteral("40702810400000000099");
    failing.fields[QStringLiteral("SUPP_CODE")] = QStringLiteral("Бета; \"Снаб\"");
    load({contract(QStringLiteral("6")), failing}, {false, false});
    TagAllRows(contractsGrid);
    transferJournalled();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(journal.problem(), QString());

    QFile file(journal.filePath(kYear));
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral("/journal-2026.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> records = readCsv(QString::fromUtf8(bytes.mid(3)));
    ASSERT_EQ(records.size(), 1 + 3 + 2);
    EXPECT_EQ(records[0], (QStringList{QStringLiteral("Дата и время"), QStringLiteral("Пользователь ВЕЛМАР"),
                                       QStringLiteral("Год"), QStringLiteral("База данных ЗОРВ"),
                                       QStringLiteral("Номер контракта"), QStringLiteral("Сумма"),
                                       QStringLiteral("Поставщик"), QStringLiteral("Результат импорта"),
                                       QStringLiteral("Успешно")}));
    const QStringList numbers{QStringLiteral("К-2"), QStringLiteral("К-3"), QStringLiteral("К-5"), QStringLiteral("К-6"),
                              QStringLiteral("К-7")};
    for (int i = 1; i < records.size(); ++i) {
        const QStringList& r = records[i];
        ASSERT_EQ(r.size(), 9) << "line " << i;
        EXPECT_TRUE(QDateTime::fromString(r[0], QStringLiteral("dd.MM.yyyy HH:mm:ss")).isValid()) << r[0].toStdString();
        EXPECT_EQ(r[1], QStringLiteral("DEMO"));
        EXPECT_EQ(r[2], QStringLiteral("2026"));
        EXPECT_EQ(r[3], QStringLiteral("localhost:") + aliasFor(kYear));
        EXPECT_EQ(r[4], numbers[i - 1]);
        EXPECT_EQ(r[5], QStringLiteral("1234.56"));
        const bool fails = i == 5;
        EXPECT_EQ(r[6], fails ? QStringLiteral("Бета; \"Снаб\"") : QStringLiteral("Альфа-Снаб"));
        EXPECT_EQ(r[7].startsWith(fails ? QStringLiteral("Не определена организация-поставщик")
                                        : QStringLiteral("Импорт завершен успешно")),
                  true)
            << r[7].toStdString();
        EXPECT_EQ(r[8], fails ? QStringLiteral("нет") : QStringLiteral("да"));
    }
}

TEST_F(JournalTest, AJournalThatCannotBeWrittenIsSaidOnceAndTheTransferStillSucceeds)
{
    // A file where the journal's folder should be: the folder cannot be made (the same for a
    // folder without write permission, which root, who runs CI, would write into anyway).
    QFile blocker(dir.filePath(QStringLiteral("занято")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    journal = TransferJournal(dir.filePath(QStringLiteral("занято/zorv2velmar")));

    load({contract(QStringLiteral("1")), contract(QStringLiteral("2"))});
    transferJournalled();

    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(agreementNumbers(), (QStringList{QStringLiteral("К-1"), QStringLiteral("К-2")}));
    EXPECT_EQ(logMarks(), QStringLiteral("00"));
    EXPECT_EQ(successCnt.caption, QStringLiteral("2 шт."));
    EXPECT_TRUE(journal.problem().startsWith(QStringLiteral("Журнал переноса не записан (")))
        << journal.problem().toStdString();
    EXPECT_EQ(journal.problem().count(u'\n'), 0);

    // A read-only folder, where the user running the test is bound by permissions.
    const QString readOnly = dir.filePath(QStringLiteral("только-чтение"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(readOnly).isWritable()) {
        journal = TransferJournal(readOnly);
        load({contract(QStringLiteral("R"))});
        transferJournalled();
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(agreementNumbers().last(), QStringLiteral("К-R"));
        EXPECT_TRUE(journal.problem().startsWith(QStringLiteral("Журнал переноса не записан (")));
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Once the folder can be made, the next run writes again and the note is gone.
    journal = TransferJournal(dir.filePath(QStringLiteral("можно")));
    load({contract(QStringLiteral("3"))});
    transferJournalled();
    EXPECT_EQ(journal.problem(), QString());
    EXPECT_TRUE(QFile::exists(journal.filePath(kYear)));
}

}  // namespace
