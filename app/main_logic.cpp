#include "app/main_logic.h"

#include "app/contracts_refresh.h"
#include "app/customer_inn.h"
#include "common/app_error.h"
#include "common/app_title.h"
#include "common/modal_boxes.h"
#include "grids/grid_operations.h"
#include "grids/grid_text.h"
#include "grids/log_workbook.h"
#include "import/contract_import.h"
#include "import/contract_reader.h"
#include "import/journal_settle.h"
#include "import/transfer_context.h"
#include "common/conversions.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <exception>

MainLogic::MainLogic(TDataModule1& dataModule, ModalBoxes& boxes, std::function<int()> currentYear)
    : dm_(dataModule)
    , boxes_(boxes)
    , currentYear_(std::move(currentYear))
    , session_(dataModule)
    , sessionControls_(controls, session_, prompt_, [this] {
        DeleteAllRows(contractsGrid);
        presence.clear();
    })
{
    // The contract ID column is there from the start, unseen: a refresh writes it and the
    // transfer reads it even when start-up was abandoned before the grids were laid out.
    contractsGrid.setColumnCount(ContractsColumn::Count);
    contractsGrid.setColumnWidth(ContractsColumn::ContractId, 0);
}

void MainLogic::setBusyWait(BusyWait& wait)
{
    wait_ = &wait;
    dm_.setBusyWait(wait);
}

void MainLogic::FormCreate()
{
    // Sums are read with ',' as the decimal separator (see the sum conversion); nothing to set here.
    const int year = currentYear_();
    controls.contractYearItems = {QString::number(year - 1), QString::number(year)};
    controls.contractYearIndex = 1;

    LocateZorvDatabase(dm_.ZORVDatabase, location, boxes_, year, *wait_);
    SettleCustomerInn(dm_.IBQuery_Dict, boxes_, controls, *wait_, &dm_.ZORVDatabase);
    settleJournalAtStart();
    GridUpdate(logGrid, 1);
    GridUpdate(contractsGrid, 2);
    VelmarAuthEvent();
}

void MainLogic::settleJournalAtStart()
{
    // A run that ended abruptly left its last contract unsettled; found now, its line is
    // written before anyone transfers it again. Only with a database found: without one every
    // look-up would wait for a connect that cannot succeed.
    if (dm_.ZORVDatabase.databaseName().isEmpty() || !dm_.ZORVDatabase.connected())
        return;
    const auto written = [this](const QString& databaseName, qint64 agreementId) {
        return agreementWritten(databaseName, agreementId);
    };
    for (const QString& year : controls.contractYearItems)
        settleJournal(journal, year.toInt(), written);
    journalNote = journal.problem();
}

std::optional<bool> MainLogic::agreementWritten(const QString& databaseName, qint64 agreementId)
{
    // The journal's unsettled lines are from runs that ended with their program: one look.
    const ContractPresence::InDoubt commit{agreementId, databaseName, ContractPresence::InDoubt::kWriterGone};
    switch (settleLostCommit(commit, QString(), std::chrono::milliseconds(0))) {
    case CommitFate::Written:
        return true;
    case CommitFate::NotWritten:
        return false;
    case CommitFate::Unknown:
        break;
    }
    return std::nullopt;
}

void MainLogic::FormClose()
{
    // A service that cannot be reached must not keep the user from quitting: the failure is
    // shown after the database is closed, and the window closes all the same.
    std::exception_ptr logoutFailure;
    try {
        if (!dm_.SESSION_ID.isEmpty())
            dm_.SendLogoutOnClose();
    } catch (...) {
        logoutFailure = std::current_exception();
    }
    // A server that hangs keeps neither the window nor the program's end: both closes together
    // wait at most a few seconds (never longer than a connect may), and «Отмена» ends them at
    // once. A close given up drops the connection; the server rolls back what it held of ours.
    alreadyInZorv_.abandonReading();  // an ended reading hands its connection back first
    if (dm_.ZORVDatabase.connected() || alreadyInZorv_.connected()) {
        const auto deadline = std::chrono::steady_clock::now()
                              + std::chrono::seconds(std::min(zorvdb::Database::kCloseLimitSeconds, dbConnectTimeoutSeconds()));
        wait_->run(QStringLiteral("Отключение от БД ЗОРВ…"), [this, deadline](WaitSignal& signal) {
            dm_.ZORVDatabase.close(signal, deadline);
            alreadyInZorv_.close(signal, deadline);
        });
    }
    if (logoutFailure)
        std::rethrow_exception(logoutFailure);
}

void MainLogic::JurPesLabelClick()
{
    boxes_.message(ModalBoxes::Icon::None, QStringLiteral("ZORVDatabase:") + dm_.ZORVDatabase.databaseName(),
                   appTitle());
}

void MainLogic::ContractsUpdateBtnClick()
{
    presence.clear();
    // The agreements are read while the web service answers; a refresh that fails gives the
    // reading up.
    startReadingAgreements();
    try {
        refreshContracts(dm_, boxes_, contractsGrid, controls);
    } catch (...) {
        alreadyInZorv_.abandonReading();
        throw;
    }
    // Only a complete refresh enables the transfer; anything less leaves nothing to check.
    if (controls.contractImportEnabled)
        finishAlreadyInZorvCheck();
    else
        alreadyInZorv_.abandonReading();
}

void MainLogic::ContractYearChange(int index)
{
    controls.contractYearIndex = index;
    if (contractsGrid.dataRowCount() > 0 && presence.status() != ContractPresence::Status::NotChecked) {
        startReadingAgreements();
        finishAlreadyInZorvCheck();
    }
}

void MainLogic::startReadingAgreements()
{
    QString databaseName;
    try {
        databaseName = location.databaseNameFor(decimalInt32(controls.contractYearText()));
    } catch (const std::exception&) {
        // No year: the reading fails at once, as with no database.
    }
    alreadyInZorv_.setConnectTimeoutSeconds(dbConnectTimeoutSeconds());
    alreadyInZorv_.startReading(databaseName, databaseName.isEmpty() ? QString() : controls.customerInn);
    readingDatabase_ = databaseName;
}

CommitFate MainLogic::settleLostCommit(const ContractPresence::InDoubt& commit, const QString& docNumber,
                                      std::chrono::milliseconds bound, ContractPresence::Found* agreement)
{
    CommitFate fate = CommitFate::Unknown;
    alreadyInZorv_.setConnectTimeoutSeconds(dbConnectTimeoutSeconds());
    wait_->run(docNumber.isEmpty() ? QStringLiteral("Проверка: записаны ли контракты прерванного переноса в БД ЗОРВ…")
                                   : QStringLiteral("Проверка: записан ли контракт %1 в БД ЗОРВ…").arg(docNumber),
               [&](WaitSignal& signal) { fate = alreadyInZorv_.settleLostCommit(commit, signal, bound, agreement); });
    return fate;
}

void MainLogic::finishAlreadyInZorvCheck()
{
    std::optional<QHash<QString, ContractPresence::Found>> found;
    try {
        found = alreadyInZorv_.finish(contractList(dm_.XMLDocumentVWS), *wait_,
                                      QStringLiteral("Проверка: какие контракты уже есть в БД ЗОРВ…"));
    } catch (const std::exception&) {
        // No contract document: nothing that could be checked.
        alreadyInZorv_.abandonReading();
    }
    if (found) {
        presence.setChecked(std::move(*found));
        // The database answers: contracts left in doubt by a lost commit are settled now, when
        // that commit has long ended (one look each, no wait).
        const QHash<QString, ContractPresence::InDoubt> inDoubt = presence.inDoubtIn(readingDatabase_);
        for (auto it = inDoubt.cbegin(); it != inDoubt.cend(); ++it) {
            QString number;
            for (int r = 1; r <= contractsGrid.dataRowCount() && number.isEmpty(); ++r)
                if (contractIdOfRow(contractsGrid, r) == it.key())
                    number = contractsGrid.cell(ContractsColumn::Number, r);
            ContractPresence::Found agreement;
            const CommitFate fate = settleLostCommit(*it, number, std::chrono::milliseconds(0), &agreement);
            if (fate != CommitFate::Unknown)
                presence.settleInDoubt(it.key(), fate == CommitFate::Written ? std::optional(agreement) : std::nullopt);
        }
    } else {
        presence.setCheckFailed();
    }
    emit contractsGrid.repaintRequested();
}

namespace {

// Notes whether the user gave the wait up.
class NotingWait : public BusyWait {
public:
    explicit NotingWait(BusyWait& shown) : shown_(shown) {}
    void run(const QString& what, const std::function<void(WaitSignal&)>& call) override
    {
        try {
            shown_.run(what, call);
        } catch (const OperationCancelled&) {
            cancelled = true;
            throw;
        }
    }
    bool cancelled = false;

private:
    BusyWait& shown_;
};

}  // namespace

bool MainLogic::refreshAlreadyInZorv()
{
    startReadingAgreements();
    NotingWait wait(*wait_);
    std::optional<QHash<QString, ContractPresence::Found>> found;
    try {
        found = alreadyInZorv_.finish(contractList(dm_.XMLDocumentVWS), wait,
                                      QStringLiteral("Проверка: какие контракты уже есть в БД ЗОРВ…"));
    } catch (const std::exception&) {
        alreadyInZorv_.abandonReading();
    }
    if (wait.cancelled)
        return false;
    // A reading that could not run leaves the marks as they were: the question goes by them, and
    // each contract's own look before its insert still finds what they miss.
    if (found)
        presence.setChecked(std::move(*found));
    emit contractsGrid.repaintRequested();
    return true;
}

namespace {

// The window's progress, and a stop asked for from elsewhere (the program being closed).
class StoppableProgress : public TransferProgress {
public:
    StoppableProgress(TransferProgress* shown, const bool& stopRequested) : shown_(shown), stop_(stopRequested) {}

    bool beforeContract(int index, int total, const QString& docNumber) override
    {
        // The window's events (a close among them) are taken in here, so the stop is looked at after.
        const bool goOn = !shown_ || shown_->beforeContract(index, total, docNumber);
        return goOn && !stop_;
    }
    void runEnded() override
    {
        if (shown_)
            shown_->runEnded();
    }
    void runContractWork(const std::function<void()>& work,
                         const std::function<void(bool abort)>& cancelStatement) override
    {
        if (shown_)
            shown_->runContractWork(work, cancelStatement);
        else
            work();
    }

private:
    TransferProgress* shown_;
    const bool& stop_;
};

}  // namespace

void MainLogic::transferTagged()
{
    StoppableProgress progress(progress_, stopRequested_);
    TransferContext context{dm_,       dm_.XMLDocumentVWS, contractsGrid, logGrid, successCnt,
                            failCnt,   controls,           boxes_,
                            [this](int year) { ConnectYearDatabase(dm_.ZORVDatabase, location, boxes_, year, *wait_); },
                            &progress, &journal, prompt_.logonUserName()};
    context.presence = &presence;
    context.settleLostCommit = [this](const ContractPresence::InDoubt& commit, const QString& docNumber) {
        return settleLostCommit(commit, docNumber, lostCommitWait_);
    };
    context.refreshPresence = [this] { return refreshAlreadyInZorv(); };
    // The note follows the run however it ends: the journal never fails a transfer.
    struct NoteOnExit {
        MainLogic& logic;
        ~NoteOnExit() { logic.journalNote = logic.journal.problem(); }
    } note{*this};
    stopRequested_ = false;
    transferRunning_ = true;
    struct Ended {
        bool& running;
        ~Ended() { running = false; }
    } ended{transferRunning_};
    ::transferTagged(context);
}

void MainLogic::stopTransfer()
{
    stopRequested_ = true;
    if (progress_)
        progress_->requestStop();
}

void MainLogic::SaveLogAs(const QString& path) const
{
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        const QString problem = writeLogWorkbook(path, logGrid);
        if (!problem.isEmpty())
            throw AppError(QStringLiteral("Не удалось сохранить журнал в файл %1: %2")
                               .arg(QDir::toNativeSeparators(path), problem));
        return;
    }
    QSaveFile file(path);
    const QByteArray text = QByteArray(kUtf8Bom) + logEntriesAsCsv(logGrid).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw AppError(QStringLiteral("Не удалось сохранить журнал в файл %1: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
}
