#pragma once

#include "app/data_module.h"
#include "app/zorv_location.h"
#include "common/main_controls.h"
#include "grids/contract_presence.h"
#include "grids/grid_model.h"
#include "import/import_log.h"
#include "import/already_in_zorv.h"
#include "import/transfer_journal.h"
#include "logon/logon_prompt.h"
#include "logon/session_controls.h"
#include "logon/session_service.h"

#include <chrono>
#include <functional>
#include <optional>

class ModalBoxes;
class TransferProgress;

// The main window's state and operations, without the widgets: the window shows this state and
// hands every user action to one of these operations (through the general error rule).
class MainLogic {
public:
    MainLogic(TDataModule1& dataModule, ModalBoxes& boxes, std::function<int()> currentYear);

    MainControls controls;
    GridModel contractsGrid{QStringLiteral("ContractsGrid")};
    GridModel logGrid{QStringLiteral("LogGrid")};
    ImportCounter successCnt;
    ImportCounter failCnt;
    ZorvLocation location;
    // Every run's contracts, kept in the user's data folder; tests point it elsewhere.
    TransferJournal journal;
    // What went wrong with the journal in the last run (shown on the log tab); empty: nothing.
    QString journalNote;
    // Which of the grid's contracts the selected year's database already holds.
    ContractPresence presence;

    TDataModule1& dataModule() { return dm_; }
    SessionService& session() { return session_; }
    // The logon dialog is created after the window; until then there is nothing to show.
    void setLogonDialog(LogonPrompt* dialog) { prompt_.dialog = dialog; }
    void setTransferProgress(TransferProgress* progress) { progress_ = progress; }
    // What shows while a web exchange or a database connect waits (the module's exchanges too).
    void setBusyWait(BusyWait& wait);

    void FormCreate();
    void FormClose();
    void JurPesLabelClick();

    void VelmarAuthEvent() { sessionControls_.VelmarAuthEvent(); }
    void VelmarLogonBtnClick() { sessionControls_.VelmarLogonBtnClick(); }
    void VelmarLogoffBtnClick() { sessionControls_.VelmarLogoffBtnClick(); }

    void ContractsUpdateBtnClick();
    // The transfer of the tagged contracts (import/contract_import.h).
    void transferTagged();
    // The year list's choice changed.
    void ContractYearChange(int index);

    // The log's entries on screen as a file at `path`: an Excel workbook when the name ends in
    // ".xlsx", else a CSV file (UTF-8 with a byte-order mark, ';' between fields); a file that
    // cannot be written is an AppError.
    void SaveLogAs(const QString& path) const;

    // While a transfer runs, the program cannot end under it: a request to stop ends the run
    // after the contract in hand, as the progress window's stop does (a statement that hangs
    // is cancelled a second later).
    bool transferRunning() const { return transferRunning_; }
    void stopTransfer();

    // How long the end of a run waits for a commit whose answer was lost to end on the server
    // before its contract is left in doubt.
    static constexpr std::chrono::milliseconds kLostCommitWait{30000};
    void setLostCommitWait(std::chrono::milliseconds wait) { lostCommitWait_ = wait; }

private:
    struct DeferredPrompt : LogonPrompt {
        LogonPrompt* dialog = nullptr;
        void runLogonDialog() override
        {
            if (dialog)
                dialog->runLogonDialog();
        }
        QString logonUserName() const override { return dialog ? dialog->logonUserName() : QString(); }
    };

    TDataModule1& dm_;
    ModalBoxes& boxes_;
    std::function<int()> currentYear_;
    DeferredPrompt prompt_;
    DataModuleSession<TDataModule1> session_;
    SessionControls sessionControls_;
    TransferProgress* progress_ = nullptr;
    BusyWait* wait_ = &DirectWait::instance();
    bool transferRunning_ = false;
    bool stopRequested_ = false;
    AlreadyInZorvCheck alreadyInZorv_;
    QString readingDatabase_;  // of the reading started last
    std::chrono::milliseconds lostCommitWait_ = kLostCommitWait;

    // The check of which contracts the selected year's database already holds, in two steps:
    // the reading of the customer's agreements starts first, the contracts are matched against
    // it when they are there. Never shows a box: when the check cannot run, the grid has no
    // marks and the line under it says so.
    void startReadingAgreements();
    void finishAlreadyInZorvCheck();
    // The check again, when the transfer starts; false when the user gave it up. A check that
    // cannot run keeps the marks there are.
    bool refreshAlreadyInZorv();
    // Settles the contracts that runs ended abruptly left in the journals of the year list.
    void settleJournalAtStart();
    // Whether that agreement is in that database (nullopt: cannot be learnt): the one look-up
    // of a lost commit's contract and of the journal's unsettled ones.
    std::optional<bool> agreementWritten(const QString& databaseName, qint64 agreementId);
    // Settles a lost commit in the busy window, whose «Отмена» leaves it unknown.
    CommitFate settleLostCommit(const ContractPresence::InDoubt& commit, const QString& docNumber,
                                std::chrono::milliseconds bound, ContractPresence::Found* agreement = nullptr);
};
