#include "import/contract_import.h"

#include "common/busy_wait.h"
#include "common/main_controls.h"
#include "common/modal_boxes.h"
#include "grids/contract_presence.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "import/contract_reader.h"
#include "import/contract_writer.h"
#include "import/import_log.h"
#include "import/insert_guard.h"
#include "import/journal_settle.h"
#include "import/transfer_journal.h"
#include "zorvdb/db_error.h"
#include "zorvdb/zorv_session.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

using namespace zorvdb;

namespace {

// The outcome of a contract that another program wrote while this run went on.
QString alreadyWrittenText(const ContractPresence::Found& agreement)
{
    return QStringLiteral("Пропущен: уже есть в БД ЗОРВ (внутренний номер %1, ID %2)")
        .arg(agreement.innerNumber)
        .arg(agreement.agreementId);
}

// Outcome texts of a contract whose commit lost its answer.
QString inDoubtWrittenText()
{
    return QStringLiteral("Связь с сервером прервана при подтверждении записи, но контракт записан в БД ЗОРВ");
}
QString inDoubtUnknownText()
{
    return QStringLiteral("Связь с сервером прервана при подтверждении записи; записан ли контракт в БД ЗОРВ, "
                          "неизвестно. Проверьте перед повторным переносом");
}
QString inDoubtNotWrittenText()
{
    return QStringLiteral("Связь с сервером прервана при подтверждении записи; контракт не записан в БД ЗОРВ");
}

// The box that ends a run on a lost connection leads with what happened, in the program's words;
// the client library's own text follows as the detail.
class LostConnectionError : public AppError {
public:
    LostConnectionError(const QString& what, const QString& libraryText)
        : AppError(what + QStringLiteral("\n\n") + libraryText)
    {
    }
};

class TransferRun {
public:
    // writeFound: what the user answered for contracts already in the database; it also holds
    // for one that another program writes while this run goes.
    TransferRun(TransferContext& ctx, int year, bool writeFound)
        : ctx_(ctx), dm_(ctx.zorv), year_(year), writeFound_(writeFound)
    {
    }

    void run(const std::vector<int>& taggedRows)
    {
        try {
            const ContractIndex contracts(contractList(ctx_.contractDocument));
            const int total = int(taggedRows.size());
            for (int k = 0; k < total; ++k) {
                const int row = taggedRows[size_t(k)];
                if (ctx_.progress
                    && !ctx_.progress->beforeContract(k + 1, total, ctx_.contractsGrid.cell(ContractsColumn::Number, row)))
                    break;
                processed_.push_back(row);
                if (!processContract(contracts, row))
                    break;
            }
        } catch (const std::exception& e) {
            endSteps();
            const auto* db = dynamic_cast<const DbError*>(&e);
            if (db && db->cause() == DbError::Cause::Connection)
                throw LostConnectionError(lostConnectionText(), db->text());
            throw;
        } catch (...) {
            endSteps();
            throw;
        }
        endSteps();
    }

private:
    // Returns false when the user cancelled the contract's statement: the run stops there.
    // The contract is written on the worker (writeContract); here, on the GUI thread, its
    // outcome goes to the marks, the counters, the log and the journal.
    bool processContract(const ContractIndex& contracts, int row)
    {
        Transaction& tra = dm_.ZORVTransaction;
        ContractOutcome outcome;
        const FailureState& failure = outcome.failure;
        // However the contract ends, a thrown error included.
        struct TellEnd {
            const TransferContext& ctx;
            const FailureState& failure;
            ~TellEnd()
            {
                if (ctx.contractEnded)
                    ctx.contractEnded(failure);
            }
        } tellEnd{ctx_, failure};
        // Until the element says otherwise, the entry shows what the grid shows.
        outcome.log = {ctx_.contractsGrid.cell(ContractsColumn::Number, row), ctx_.contractsGrid.cell(ContractsColumn::Sum, row),
                       ctx_.contractsGrid.cell(ContractsColumn::Supplier, row)};
        const LogValues& log = outcome.log;
        const QString contractId = ctx_.contractsGrid.cell(ContractsColumn::ContractId, row);
        bool statementCancelled = false;
        try {
            const WriteRequest request{year_, writeFound_, ctx_.journal};
            const auto work = [&] { writeContract(dm_, contracts.find(contractId), request, outcome); };
            const auto cancelStatement = [&](bool abort) {
                statementCancelled = true;
                dm_.ZORVDatabase.cancelOperation(abort);
            };
            if (ctx_.progress)
                ctx_.progress->runContractWork(work, cancelStatement);
            else
                work();
            if (statementCancelled && !outcome.committed) {
                // The cancelled statement may have been an insert, whose failure is recorded
                // rather than thrown.
                recordStop(outcome.failure);
                tra.rollbackQuietly();
                ++ctx_.failCnt.count;
                logEntry(log, failure);
                return false;
            }
            if (outcome.alreadyWritten) {
                // Written by another program since the question: neither written again nor
                // counted as a failure; the row stays, untagged, marked as in the database.
                if (ctx_.presence)
                    ctx_.presence->setFound(contractId, *outcome.alreadyWritten);
                logEntry(log, FailureState{kOwnFailureCode, alreadyWrittenText(*outcome.alreadyWritten)});
                return true;
            }
            // Committed before the row is marked: a refused commit leaves it transferable.
            if (outcome.committed) {
                ctx_.contractsGrid.setMark(row, kMarkTransferred);
                ++ctx_.successCnt.count;
            } else {
                ++ctx_.failCnt.count;
            }
        } catch (const std::exception& e) {
            tra.rollbackQuietly();
            if (statementCancelled)
                recordStop(outcome.failure);
            else
                recordFailure(e, outcome.failure);
            ++ctx_.failCnt.count;
            if (outcome.inDoubt) {
                // Its entry goes to the journal once the run's end has settled it.
                LogUpdate(ctx_.logGrid, ctx_.contractsGrid.objectName(), log.number, log.sum, log.supplier, failure);
                inDoubt_ = InDoubt{row, ctx_.logGrid.dataRowCount(), outcome.inDoubt->agreementId, log,
                                   outcome.inDoubt->attachmentId};
            } else {
                logEntry(log, failure);
            }
            if (statementCancelled)
                return false;  // the user stopped the run: it ends as a stopped run does
            throw;
        }
        logEntry(log, failure);
        return true;
    }

    // The contract's entry in the import log, and the same in the journal.
    void logEntry(const LogValues& log, const FailureState& failure)
    {
        LogUpdate(ctx_.logGrid, ctx_.contractsGrid.objectName(), log.number, log.sum, log.supplier, failure);
        journalEntry(log, ctx_.logGrid.dataRowCount());
    }

    // Log entry `entry` as it stands, in the journal; `written` says whether the contract is in
    // the database, nullopt when that is not known.
    void journalEntry(const LogValues& log, int entry, std::optional<bool> written)
    {
        const JournalSuccess success = !written ? JournalSuccess::Unknown
                                       : *written ? JournalSuccess::Yes
                                                  : JournalSuccess::No;
        if (ctx_.journal)
            ctx_.journal->add(log.number, log.sum, log.supplier, ctx_.logGrid.cell(LogColumn::Outcome, entry), success,
                              log.agreementId);
    }
    void journalEntry(const LogValues& log, int entry)
    {
        journalEntry(log, entry, ctx_.logGrid.mark(entry) == kMarkLogSuccess);
    }

    // Settles the contract whose commit lost its answer by what the database says once that
    // commit can no longer end: written, it counts and leaves the grid as a written one; not
    // written, it stays a failure; unknown (no answer within the wait, the user's cancel), its
    // row is marked to be checked, and asked about, before it is transferred again.
    void settleInDoubt()
    {
        if (!inDoubt_ || inDoubt_->logRow < 1)
            return;
        const InDoubt contract = *inDoubt_;
        const QString contractId = ctx_.contractsGrid.cell(ContractsColumn::ContractId, contract.gridRow);
        const ContractPresence::InDoubt commit{contract.agreementId, dm_.ZORVDatabase.databaseName(),
                                               contract.attachmentId};
        CommitFate fate = CommitFate::Unknown;
        if (ctx_.settleLostCommit)
            fate = ctx_.settleLostCommit(commit, contract.log.number);
        inDoubt_->fate = fate;
        std::optional<bool> written;
        switch (fate) {
        case CommitFate::Written:
            written = true;
            ctx_.contractsGrid.setMark(contract.gridRow, kMarkTransferred);
            --ctx_.failCnt.count;
            ++ctx_.successCnt.count;
            ctx_.logGrid.setCell(LogColumn::Outcome, contract.logRow, inDoubtWrittenText());
            ctx_.logGrid.setMark(contract.logRow, kMarkLogSuccess);
            if (ctx_.presence)
                ctx_.presence->settleInDoubt(contractId);
            break;
        case CommitFate::NotWritten:
            written = false;
            ctx_.logGrid.setCell(LogColumn::Outcome, contract.logRow, inDoubtNotWrittenText());
            if (ctx_.presence)
                ctx_.presence->settleInDoubt(contractId);
            break;
        case CommitFate::Unknown:
            ctx_.logGrid.setCell(LogColumn::Outcome, contract.logRow, inDoubtUnknownText());
            if (ctx_.presence)
                ctx_.presence->setInDoubt(contractId, commit.agreementId, commit.databaseName, commit.attachmentId);
            break;
        }
        journalEntry(contract.log, contract.logRow, written);
    }

    // The lead of the box that ends a run on a lost connection.
    QString lostConnectionText() const
    {
        const auto& inDoubt = inDoubt_;
        if (!inDoubt || inDoubt->logRow < 1)
            return QStringLiteral("Связь с сервером БД ЗОРВ прервана, перенос остановлен.");
        const QString number = inDoubt->log.number;
        switch (inDoubt->fate) {
        case CommitFate::Written:
            return QStringLiteral("Связь с сервером БД ЗОРВ прервалась при подтверждении записи, но контракт %1 "
                                  "записан в БД ЗОРВ. Перенос остановлен.")
                .arg(number);
        case CommitFate::NotWritten:
            return QStringLiteral("Связь с сервером БД ЗОРВ прервалась при подтверждении записи; контракт %1 "
                                  "не записан. Перенос остановлен.")
                .arg(number);
        case CommitFate::Unknown:
            break;
        }
        return QStringLiteral("Связь с сервером БД ЗОРВ прервалась при подтверждении записи; записан ли контракт "
                              "%1, неизвестно: проверьте перед повторным переносом. Перенос остановлен.")
            .arg(number);
    }

    // Only for the contracts the run reached: a run that stopped early leaves every tagged
    // contract it never reached tagged, so that the next click goes on with them.
    void endSteps()
    {
        settleInDoubt();
        ctx_.controls.page = MainControls::LogTab;
        for (const int row : processed_)
            if (ctx_.contractsGrid.mark(row) != kMarkTransferred)
                ctx_.contractsGrid.setMark(row, kMarkUntagged);
        DeleteTaggedRows(ctx_.contractsGrid);
        ctx_.successCnt.showCount();
        ctx_.failCnt.showCount();
        if (ctx_.journal)
            ctx_.journal->endRun();
        if (ctx_.progress)
            ctx_.progress->runEnded();
    }

    TransferContext& ctx_;
    ZorvSession& dm_;
    const int year_;
    const bool writeFound_;
    std::vector<int> processed_;  // grid rows of the contracts taken in hand, in order
    struct InDoubt {
        int gridRow = 0;
        int logRow = 0;
        qint64 agreementId = 0;
        LogValues log;
        qint64 attachmentId = 0;  // the server's number of the connection that sent the commit
        CommitFate fate = CommitFate::Unknown;
    };
    std::optional<InDoubt> inDoubt_;  // the contract whose commit failed, until the run's end
};

// Before anything is written: tagged contracts that the database already holds (or may hold)
// are named, and the user transfers them again, skips them or cancels. Skipped rows are
// untagged and keep their marks. Nullopt: nothing is to be written; otherwise whether contracts
// found in the database are written again (with no question, they are skipped; with no check,
// everything is written).
std::optional<bool> askAboutContractsInZorv(TransferContext& ctx, std::vector<int>& tagged)
{
    if (!ctx.presence)
        return true;
    std::vector<int> marked;
    bool anyInDoubt = false;
    for (int row : tagged) {
        const QString id = ctx.contractsGrid.cell(ContractsColumn::ContractId, row);
        if (ctx.presence->isMarked(id)) {
            marked.push_back(row);
            anyInDoubt = anyInDoubt || !ctx.presence->found(id);
        }
    }
    if (marked.empty())
        return false;

    constexpr size_t kNamed = 5;
    QStringList numbers;
    for (size_t i = 0; i < marked.size() && i < kNamed; ++i)
        numbers << ctx.contractsGrid.cell(ContractsColumn::Number, marked[i]);
    QString list = numbers.join(QStringLiteral(", "));
    if (marked.size() > kNamed)
        list += QStringLiteral(" и ещё %1").arg(marked.size() - kNamed);
    const QString where = anyInDoubt ? QStringLiteral("уже есть или, возможно, записаны в БД ЗОРВ")
                                     : QStringLiteral("уже есть в БД ЗОРВ");
    const QString text = QStringLiteral("Среди отмеченных контрактов %1: %2 (%3).\n"
                                        "Перенести их ещё раз, пропустить (перенести только остальные) "
                                        "или отменить перенос?")
                             .arg(where)
                             .arg(marked.size())
                             .arg(list);
    enum { Again, Skip, Cancel };
    const int answer = ctx.boxes.choice(ModalBoxes::Icon::Warning, text,
                                        {QStringLiteral("Перенести ещё раз"), QStringLiteral("Пропустить"),
                                         QStringLiteral("Отмена")},
                                        Skip, Cancel);
    if (answer == Again)
        return true;
    if (answer != Skip)
        return std::nullopt;
    for (int row : marked)
        ctx.contractsGrid.setMark(row, kMarkUntagged);
    std::erase_if(tagged, [&](int row) { return std::find(marked.begin(), marked.end(), row) != marked.end(); });
    emit ctx.contractsGrid.repaintRequested();
    if (tagged.empty())
        return std::nullopt;
    return false;
}

}  // namespace

void transferTagged(TransferContext& ctx)
{
    std::vector<int> tagged;
    for (int r = 1; r <= ctx.contractsGrid.dataRowCount(); ++r)
        if (ctx.contractsGrid.mark(r) == kMarkTagged)
            tagged.push_back(r);
    if (tagged.empty()) {
        ctx.boxes.warning(QStringLiteral("Нет отмеченных записей"));
        return;
    }

    // Contracts of one year going into the database of another is almost always a slip.
    const QString chosen = ctx.controls.contractYearText();
    const QString fetched = ctx.controls.contractsYear;
    if (!fetched.isEmpty() && fetched != chosen
        && !ctx.boxes.question(QStringLiteral("Контракты получены за %1 год, а выбран %2 год. "
                                              "Перенести их в БД ЗОРВ %2 года?")
                                   .arg(fetched, chosen)))
        return;

    // The marks of the last refresh may be hours old: what the database holds is read again.
    if (ctx.refreshPresence && !ctx.refreshPresence())
        return;
    const std::optional<bool> writeFound = askAboutContractsInZorv(ctx, tagged);
    if (!writeFound)
        return;

    const int year = decimalInt32(chosen, QStringLiteral("год"));
    ctx.connectYearDatabase(year);

    ctx.logGrid.setDataRowCount(0);
    ctx.successCnt.count = 0;
    ctx.failCnt.count = 0;
    if (ctx.journal) {
        ctx.journal->beginRun(ctx.userName, year, ctx.zorv.ZORVDatabase.databaseName());
        // The lines a run that ended abruptly left: their program, and its connection, are gone.
        settleJournal(*ctx.journal, year, [&ctx](const QString& databaseName, qint64 agreementId) {
            std::optional<bool> written;
            if (ctx.settleLostCommit) {
                const ContractPresence::InDoubt commit{agreementId, databaseName,
                                                       ContractPresence::InDoubt::kWriterGone};
                const CommitFate fate = ctx.settleLostCommit(commit, QString());
                if (fate != CommitFate::Unknown)
                    written = fate == CommitFate::Written;
            }
            return written;
        });
    }

    TransferRun(ctx, year, *writeFound).run(tagged);
}
