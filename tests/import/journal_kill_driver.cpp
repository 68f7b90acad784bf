// The program's logic without its window, for scripts/trial-kill-during-transfer.sh, which kills
// it at random moments of a transfer and starts it again:
//
//   journal_kill_driver transfer <journal folder> <count> <first>
//       starts as the program starts (finding the database of this year through its usual name,
//       settling the journal), then transfers <count> contracts with IDs from <first>; prints
//       "transferring" when the transfer begins and "transfer_ms=" when it has ended
//   journal_kill_driver start <journal folder>
//       starts and closes again; prints how many contracts the start found unsettled
//   journal_kill_driver report <journal folder>
//       prints what the database and the journal hold, one "name=value" a line
//
// FIREBIRD names the private server's folder; the year's database name is an alias on it.
#include "contract_xml.h"
#include "fb_test_server.h"
#include "scripted_boxes.h"

#include "app/main_logic.h"
#include "app/zorv_location.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "import/journal_settle.h"
#include "vws/doc_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kYear = 2026;

QString journalText(const TransferJournal& journal)
{
    QFile file(journal.filePath(kYear));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int report(const TransferJournal& journal)
{
    const QString database = QStringLiteral("localhost:") + ZorvLocation::defaultDirectory()
                             + QStringLiteral("karvex%1.gdb").arg(kYear);
    QSet<qint64> inDatabase;
    for (const auto& row : fbtest::rows(database, QStringLiteral("select ID from AGREEMENTS")))
        inDatabase.insert(row.first().toInt64());
    QSet<qint64> journalledWritten, journalledNotWritten;
    for (const QStringList& r : journalRecords(journalText(journal))) {
        if (r.size() != 10 || r[9].isEmpty())
            continue;
        if (r[8] == journalSuccessText(JournalSuccess::Yes))
            journalledWritten.insert(r[9].toLongLong());
        else if (r[8] == journalSuccessText(JournalSuccess::No))
            journalledNotWritten.insert(r[9].toLongLong());
    }
    int withoutLine = 0, saidNotWritten = 0, claimsWithoutRow = 0;
    for (qint64 id : inDatabase) {
        withoutLine += journalledWritten.contains(id) ? 0 : 1;
        saidNotWritten += journalledNotWritten.contains(id) ? 1 : 0;
    }
    for (qint64 id : journalledWritten)
        claimsWithoutRow += inDatabase.contains(id) ? 0 : 1;
    print(QStringLiteral("agreements=%1").arg(inDatabase.size()));
    print(QStringLiteral("journalled_written=%1").arg(journalledWritten.size()));
    print(QStringLiteral("rows_without_line=%1").arg(withoutLine));
    print(QStringLiteral("rows_said_not_written=%1").arg(saidNotWritten));
    print(QStringLiteral("claims_without_row=%1").arg(claimsWithoutRow));
    print(QStringLiteral("unsettled=%1").arg(unsettledContracts(journalText(journal)).size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: journal_kill_driver transfer|start|report <journal folder> [count first]\n");
        return 2;
    }
    const QString mode = args[1];
    ScriptedBoxes boxes;
    TDataModule1 dm{boxes};
    MainLogic logic(dm, boxes, [] { return kYear; });
    logic.journal = TransferJournal(args[2]);
    if (mode == QStringLiteral("report"))
        return report(logic.journal);

    const int unsettledBefore = int(unsettledContracts(journalText(logic.journal)).size());
    logic.FormCreate();
    if (!dm.ZORVDatabase.connected()) {
        std::fprintf(stderr, "no database\n");
        return 1;
    }
    if (mode == QStringLiteral("start")) {
        print(QStringLiteral("unsettled_at_start=%1").arg(unsettledBefore));
        // The start's own lines are the last ones: how it settled each contract.
        const QList<QStringList> records = journalRecords(journalText(logic.journal));
        int written = 0, notWritten = 0;
        for (qsizetype i = std::max<qsizetype>(0, records.size() - unsettledBefore); i < records.size(); ++i) {
            if (records[i].size() != 10 || !records[i][7].contains(QStringLiteral("проверено после")))
                continue;
            (records[i][8] == journalSuccessText(JournalSuccess::Yes) ? written : notWritten) += 1;
        }
        print(QStringLiteral("settled_written=%1").arg(written));
        print(QStringLiteral("settled_not_written=%1").arg(notWritten));
        print(QStringLiteral("unsettled_after_start=%1").arg(unsettledContracts(journalText(logic.journal)).size()));
        logic.FormClose();
        return 0;
    }

    const int count = args.value(3).toInt();
    const int first = args.value(4).toInt();
    std::vector<contractxml::Contract> contracts;
    for (int i = first; i < first + count; ++i)
        contracts.push_back(contractxml::contract(QString::number(i)));
    if (!loadDocumentText(dm.XMLDocumentVWS, contractxml::document(contracts)))
        return 1;
    for (const auto& c : contracts) {
        const int r = logic.contractsGrid.appendRow(kMarkTagged);
        logic.contractsGrid.setCell(0, r, c.fields.at(QStringLiteral("DOC_NUMBER")));
        logic.contractsGrid.setCell(2, r, c.fields.at(QStringLiteral("DOC_SUMM")));
        logic.contractsGrid.setCell(3, r, c.fields.at(QStringLiteral("SUPP_CODE")));
        logic.contractsGrid.setCell(ContractsColumn::ContractId, r, c.id);
    }
    print(QStringLiteral("transferring"));
    QElapsedTimer took;
    took.start();
    logic.transferTagged();
    print(QStringLiteral("transfer_ms=%1").arg(took.elapsed()));
    print(QStringLiteral("written=%1 failed=%2").arg(logic.successCnt.count).arg(logic.failCnt.count));
    logic.FormClose();
    return 0;
}
