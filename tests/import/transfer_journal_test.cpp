// The journal that lasts: every run's contracts appended to the year's CSV file, read back with a
// CSV reader; a journal that cannot be written never fails the transfer.
#include "transfer_fixture.h"

#include "grids/grid_text.h"
#include "grids/log_workbook.h"
#include "import/already_in_zorv.h"
#include "import/journal_settle.h"
#include "import/transfer_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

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

// The file read back as a spreadsheet reads it (tests/support/spreadsheet_cells.py): kind is
// "xlsx", "csv" (';'-separated) or "tsv" (a paste).
QJsonObject spreadsheetCells(const QString& kind, const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral(ZV_SYSTEM_PYTHON), {QStringLiteral(ZV_SPREADSHEET_CELLS), kind, path});
    EXPECT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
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
        transferTagged(ctx);
    }

    // ID of every agreement in the database, in order.
    QStringList agreementIds() const
    {
        QStringList out;
        for (const auto& row : fresh.rows(QStringLiteral("select ID from AGREEMENTS order by ID")))
            out << row.first().toString();
        return out;
    }

    QList<QStringList> journalRecords()
    {
        QFile file(journal.filePath(kYear));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return readCsv(QString::fromUtf8(file.readAll().mid(3)));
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
    // A written contract has two lines: the one before its commit, then its outcome.
    ASSERT_EQ(records.size(), 1 + 2 * 3 + 2 + 1);
    EXPECT_EQ(records[0], (QStringList{QStringLiteral("Дата и время"), QStringLiteral("Пользователь ВЕЛМАР"),
                                       QStringLiteral("Год"), QStringLiteral("База данных ЗОРВ"),
                                       QStringLiteral("Номер контракта"), QStringLiteral("Сумма"),
                                       QStringLiteral("Поставщик"), QStringLiteral("Результат импорта"),
                                       QStringLiteral("Успешно"), QStringLiteral("ID соглашения")}));
    const QStringList numbers{QStringLiteral("К-2"), QStringLiteral("К-2"), QStringLiteral("К-3"), QStringLiteral("К-3"),
                              QStringLiteral("К-5"), QStringLiteral("К-5"), QStringLiteral("К-6"), QStringLiteral("К-6"),
                              QStringLiteral("К-7")};
    const QStringList ids = agreementIds();
    ASSERT_EQ(ids.size(), 4);
    for (int i = 1; i < records.size(); ++i) {
        const QStringList& r = records[i];
        ASSERT_EQ(r.size(), 10) << "line " << i;
        EXPECT_TRUE(QDateTime::fromString(r[0], QStringLiteral("dd.MM.yyyy HH:mm:ss")).isValid()) << r[0].toStdString();
        EXPECT_EQ(r[1], QStringLiteral("DEMO"));
        EXPECT_EQ(r[2], QStringLiteral("2026"));
        EXPECT_EQ(r[3], QStringLiteral("localhost:") + aliasFor(kYear));
        EXPECT_EQ(r[4], numbers[i - 1]);
        EXPECT_EQ(r[5], QStringLiteral("1234,56"));
        const bool fails = i == 9;
        const bool started = !fails && i % 2 == 1;
        EXPECT_EQ(r[6], fails ? QStringLiteral("Бета; \"Снаб\"") : QStringLiteral("Альфа-Снаб"));
        EXPECT_EQ(r[7].startsWith(fails     ? QStringLiteral("Не определена организация-поставщик")
                                  : started ? QStringLiteral("Записывается в БД ЗОРВ (ID соглашения ") + r[9] + u')'
                                            : QStringLiteral("Импорт завершен успешно")),
                  true)
            << r[7].toStdString();
        EXPECT_EQ(r[8], fails ? QStringLiteral("нет") : started ? QStringLiteral("не известно") : QStringLiteral("да"));
        EXPECT_EQ(r[9], fails ? QString() : ids[(i - 1) / 2]);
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

namespace {

// What a spreadsheet must neither run nor reshape, each as a contract number; every contract's
// sum is 67432.48 and one supplier is a formula too.
const QStringList kHostileNumbers{QStringLiteral("=1+1"), QStringLiteral("@SUM(1;2)"), QStringLiteral("+7"),
                                  QStringLiteral("-1"), QStringLiteral("1732000014202600000123")};

TEST_F(JournalTest, TheJournalAWorkbookAndACopyKeepErpTextsAsTextAndSumsAsNumbers)
{
    std::vector<contractxml::Contract> contracts;
    for (int i = 0; i < kHostileNumbers.size(); ++i) {
        auto c = contract(QString::number(i + 1));
        c.fields[QStringLiteral("DOC_NUMBER")] = kHostileNumbers[i];
        c.fields[QStringLiteral("DOC_SUMM")] = QStringLiteral("67432.48");
        if (i == 0)
            c.fields[QStringLiteral("SUPP_CODE")] = QStringLiteral("=HYPERLINK(\"http://x\";\"y\")");
        contracts.push_back(c);
    }
    load(contracts);
    QList<int> all;
    for (int r = 1; r <= contractsGrid.dataRowCount(); ++r)
        all << r;
    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rowsAsTabSeparated(contractsGrid, all).toUtf8());
    }
    transferJournalled();
    ASSERT_EQ(successCnt.count, kHostileNumbers.size());
    const QString workbook = dir.filePath(QStringLiteral("журнал.xlsx"));
    ASSERT_EQ(writeLogWorkbook(workbook, logGrid), QString());

    struct Case {
        const char* kind;
        QString path;
        int numberColumn, sumColumn;
        int rowsPerContract;  // the journal has a line before each commit too
        QString textMark;     // how a text file keeps a text from a spreadsheet's reading
    };
    const Case cases[] = {
        {"csv", journal.filePath(kYear), 4, 5, 2, QStringLiteral("'")},
        {"xlsx", workbook, 0, 1, 1, QString()},
        {"tsv", copy, 0, 2, 1, QStringLiteral("'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QJsonObject sheet = spreadsheetCells(QString::fromLatin1(c.kind), c.path);
        const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
        ASSERT_EQ(rows.size(), 1 + c.rowsPerContract * kHostileNumbers.size());
        for (int r = 0; r < rows.size(); ++r)
            for (const QJsonValue cell : rows[r].toArray())
                EXPECT_NE(cell[0].toString(), QStringLiteral("formula")) << "row " << r << ": "
                                                                          << cell[1].toString().toStdString();
        for (int i = 0; i < kHostileNumbers.size(); ++i) {
            for (int k = 1; k <= c.rowsPerContract; ++k) {
                const QJsonArray row = rows[c.rowsPerContract * i + k].toArray();
                EXPECT_EQ(row[c.numberColumn][0].toString(), QStringLiteral("text"));
                EXPECT_EQ(row[c.numberColumn][1].toString(), c.textMark + kHostileNumbers[i]);
                EXPECT_EQ(row[c.sumColumn][0].toString(), QStringLiteral("number"));
                EXPECT_EQ(row[c.sumColumn][1].toDouble(), 67432.48);
            }
        }
    }
    // The workbook's titles stay in view and its columns fit their texts.
    const QJsonObject book = spreadsheetCells(QStringLiteral("xlsx"), workbook);
    EXPECT_EQ(book[QStringLiteral("frozen")].toString(), QStringLiteral("A2"));
    const QJsonArray widths = book[QStringLiteral("widths")].toArray();
    ASSERT_EQ(widths.size(), 5);
    EXPECT_GE(widths[0].toDouble(), QStringLiteral("Номер документа").size());
    EXPECT_GE(widths[3].toDouble(), QStringLiteral("Импорт завершен успешно").size());
}

TEST_F(JournalTest, EveryRunStartsOnALineOfItsOwnAndAFullDiskIsNamed)
{
    // A run cut short by a file that can grow no more: the system's own reason is shown.
    load({contract(QStringLiteral("1"))});
    transferJournalled();
#ifdef Q_OS_UNIX
    const qint64 size = QFileInfo(journal.filePath(kYear)).size();
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = was;
    full.rlim_cur = rlim_t(size + 60);  // room for part of the next line only
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    load({contract(QStringLiteral("2"))});
    transferJournalled();
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(agreementNumbers().last(), QStringLiteral("К-2"));
    EXPECT_EQ(QFileInfo(journal.filePath(kYear)).size(), size + 60);
    EXPECT_TRUE(journal.problem().endsWith(QString::fromLocal8Bit(strerror(EFBIG)))) << journal.problem().toStdString();
    EXPECT_FALSE(journal.problem().contains(QStringLiteral("Unknown error")));
    const char* const fullDiskCut = "";
#else
    // No limit of a file's size to fill a disk with here: only the cuts made by hand.
    const char* const fullDiskCut = "13.12.2026 10:00:00;DEMO;2026;db;К-8";
#endif

    // The next run's lines are whole lines of their own: after the line the full disk cut, after
    // a line cut outside quotes and after one cut inside a quoted field.
    for (const char* cut : {fullDiskCut, "13.12.2026 10:00:00;DEMO;2026;db;К-9;1,5;Альфа", "13.12.2026 10:00:00;DEMO;2026;db;\"К;9"}) {
        SCOPED_TRACE(cut);
        QFile file(journal.filePath(kYear));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(cut);
        file.close();
        const QString number = QStringLiteral("после-") + QString::number(agreementNumbers().size());
        auto c = contract(QStringLiteral("N") + number);
        c.fields[QStringLiteral("DOC_NUMBER")] = number;
        load({c});
        transferJournalled();
        EXPECT_EQ(journal.problem(), QString());
        const QList<QStringList> records = journalRecords();
        ASSERT_GE(records.size(), 3);
        for (int k = 1; k <= 2; ++k) {
            const QStringList& r = records[records.size() - k];
            ASSERT_EQ(r.size(), 10);
            EXPECT_EQ(r[4], number);
            EXPECT_TRUE(QDateTime::fromString(r[0], QStringLiteral("dd.MM.yyyy HH:mm:ss")).isValid());
        }
        EXPECT_LT(records[records.size() - 3].size(), 10);  // the cut line, alone
    }
}

// Journal lines as a run writes them, for the settling of lines left without an outcome.
QString line(const QString& database, const QString& number, const QString& outcome, JournalSuccess success,
             qint64 id)
{
    return csvLine({QStringLiteral("13.12.2026 10:00:00"), QStringLiteral("DEMO"), QStringLiteral("2026"), database,
                    number, QStringLiteral("1,5"), QStringLiteral("Альфа"), outcome, journalSuccessText(success),
                    id ? QString::number(id) : QString()});
}
QString started(const QString& database, const QString& number, qint64 id)
{
    return line(database, number, TransferJournal::startedText(id), JournalSuccess::Unknown, id);
}

TEST(JournalSettle, OnlyStartedContractsWithoutAKnownOutcomeAreUnsettled)
{
    const QString a = QStringLiteral("localhost:a.gdb"), b = QStringLiteral("localhost:b.gdb");
    const QString text =
        csvLine({QStringLiteral("Дата и время")})
        + started(a, QStringLiteral("К-1"), 11) + line(a, QStringLiteral("К-1"), QStringLiteral("Импорт завершен успешно"),
                                                        JournalSuccess::Yes, 11)                 // settled: written
        + started(a, QStringLiteral("К-2"), 12) + line(a, QStringLiteral("К-2"), QStringLiteral("сбой"),
                                                        JournalSuccess::No, 12)                  // settled: not written
        + started(a, QStringLiteral("К-3"), 13)                                                   // open
        + started(b, QStringLiteral("К-4"), 11)                                                   // open: another database
        + started(a, QStringLiteral("К-5"), 15)
        + line(a, QStringLiteral("К-5"), QStringLiteral("связь прервана"), JournalSuccess::Unknown, 15)  // still open
        + started(a, QStringLiteral("К-6"), 1234).left(started(a, QStringLiteral("К-6"), 1234).size() - 4)
        + QStringLiteral("\r\n")                                                                 // cut in its ID: passed over
        + line(a, QStringLiteral("К-7"), TransferJournal::startedText(17), JournalSuccess::Unknown, 71)  // ID differs
        + started(a, QStringLiteral("К-8"), 18);                                                  // the last, open
    QStringList open;
    for (const JournalLine& l : unsettledContracts(text))
        open << QStringLiteral("%1 %2 %3").arg(l.database, l.number).arg(l.agreementId);
    EXPECT_EQ(open, (QStringList{a + QStringLiteral(" К-3 13"), b + QStringLiteral(" К-4 11"),
                                 a + QStringLiteral(" К-5 15"), a + QStringLiteral(" К-8 18")}));
}

TEST_F(JournalTest, AContractStartedWithoutOutcomeIsSettledByLookingItsAgreementUp)
{
    load({contract(QStringLiteral("0"))});
    transferJournalled();
    const int before = int(journalRecords().size());
    load({contract(QStringLiteral("1"))});
    transfer();  // a run whose outcome line never made it to the journal
    const qint64 present = agreementIds().last().toLongLong();
    const qint64 absent = present + 1000;
    const QString database = QStringLiteral("localhost:") + aliasFor(kYear);
    {
        // A run killed during its commits: two started lines, no outcome; the second cut
        // short by the end of the program.
        QFile file(journal.filePath(kYear));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write((started(database, QStringLiteral("К-1"), present) + started(database, QStringLiteral("К-X"), absent))
                       .toUtf8()
                       .chopped(2));
    }
    AlreadyInZorvCheck check;
    int asked = 0;
    const auto fateOf = [&](const ContractPresence::InDoubt& commit) {
        ++asked;
        WaitSignal signal;
        return check.settleLostCommit(commit, signal, std::chrono::milliseconds(0));
    };
    const AgreementLookup lookup = [&](const QString& name, qint64 id) -> std::optional<bool> {
        const CommitFate fate = fateOf({id, name, ContractPresence::InDoubt::kWriterGone});
        if (fate == CommitFate::Unknown)
            return std::nullopt;
        return fate == CommitFate::Written;
    };
    EXPECT_EQ(settleJournal(journal, kYear, lookup), 2);
    QList<QStringList> records = journalRecords();
    ASSERT_EQ(records.size(), before + 4);
    const QStringList& written = records[before + 2];
    const QStringList& notWritten = records[before + 3];
    ASSERT_EQ(written.size(), 10);
    ASSERT_EQ(notWritten.size(), 10);
    EXPECT_EQ(written[3], database);
    EXPECT_EQ(written[4], QStringLiteral("К-1"));
    EXPECT_EQ(written[7], QStringLiteral("Записан в БД ЗОРВ (проверено после прерванного переноса)"));
    EXPECT_EQ(written[8], QStringLiteral("да"));
    EXPECT_EQ(written[9], QString::number(present));
    EXPECT_EQ(notWritten[4], QStringLiteral("К-X"));
    EXPECT_EQ(notWritten[7], QStringLiteral("Не записан в БД ЗОРВ (проверено после прерванного переноса)"));
    EXPECT_EQ(notWritten[8], QStringLiteral("нет"));
    EXPECT_EQ(notWritten[9], QString::number(absent));

    // Settled once: the next time asks nothing and writes nothing.
    asked = 0;
    EXPECT_EQ(settleJournal(journal, kYear, lookup), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(journalRecords().size(), before + 4);

    // A database that cannot answer: the contract stays unsettled, and the next run that can
    // ask settles it (the run's own start asks first).
    load({contract(QStringLiteral("2"))});
    transfer();  // a run whose outcome line never made it to the journal
    const qint64 second = agreementIds().last().toLongLong();
    {
        QFile file(journal.filePath(kYear));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(started(database, QStringLiteral("К-2"), second).toUtf8());
    }
    EXPECT_EQ(settleJournal(journal, kYear, [](const QString&, qint64) { return std::optional<bool>(); }), 0);
    QFile file(journal.filePath(kYear));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(unsettledContracts(QString::fromUtf8(file.readAll())).size(), 1);
    file.close();
    load({contract(QStringLiteral("3"))});
    TransferContext ctx = journalled();
    ctx.settleLostCommit = [&](const ContractPresence::InDoubt& commit, const QString&) { return fateOf(commit); };
    transferTagged(ctx);
    records = journalRecords();
    ASSERT_GE(records.size(), 3);
    EXPECT_EQ(records[records.size() - 3][8], QStringLiteral("да"));
    EXPECT_EQ(records[records.size() - 3][9], QString::number(second));
    EXPECT_EQ(records.last()[4], QStringLiteral("К-3"));
}

}  // namespace
