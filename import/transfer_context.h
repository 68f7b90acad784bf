#pragma once

#include "grids/contract_presence.h"

#include <QString>

#include <functional>
#include <optional>
#include <pugixml.hpp>

struct ZorvSession;
class GridModel;
struct ImportCounter;
struct FailureState;
struct MainControls;
class ModalBoxes;
class TransferJournal;

// What a transfer run reports while it goes: before each contract it asks whether to go on, so a
// window can show the progress, keep itself painted and offer a way to stop after the contract
// in hand.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // Before contract `index` (1-based) of `total` tagged ones; false ends the run here, with its
    // usual end steps.
    virtual bool beforeContract(int index, int total, const QString& docNumber) = 0;
    // The run has ended, normally, stopped or by an error.
    virtual void runEnded() {}

    // Runs the database work of the contract in hand and throws on what it throws. A window
    // runs it on a worker thread and keeps itself painted meanwhile; when the user has stopped
    // the run and the work does not end soon after (a statement that hangs), it calls
    // cancelStatement from its own thread: first to cancel the statement in hand, then, if the
    // server does not answer even that, with abort = true to drop the connection.
    virtual void runContractWork(const std::function<void()>& work,
                                 const std::function<void(bool abort)>& cancelStatement)
    {
        (void)cancelStatement;
        work();
    }
    // The run is asked to stop from elsewhere (the program being closed): the same as the
    // window's own stop, a statement that hangs included.
    virtual void requestStop() {}
};

// Everything the transfer reads and changes: the ZORV session it writes through, the contract
// document, both grids, the counters, the window's controls.
struct TransferContext {
    ZorvSession& zorv;
    // The last contracts query's document (the web client's XMLDocumentVWS).
    const pugi::xml_document& contractDocument;
    GridModel& contractsGrid;
    GridModel& logGrid;
    ImportCounter& successCnt;
    ImportCounter& failCnt;
    MainControls& controls;
    ModalBoxes& boxes;
    // Re-opens the connection on the database of that year; reports its own failure.
    std::function<void(int year)> connectYearDatabase;
    TransferProgress* progress = nullptr;
    // Where each contract's outcome is recorded to last; none: not recorded.
    TransferJournal* journal = nullptr;
    // The ERP user named in the journal.
    QString userName{};
    // What the database already holds of the grid's contracts: marked tagged contracts are asked
    // about before the run, and a contract left in doubt is marked. None: no such question.
    ContractPresence* presence = nullptr;
    // What became of a commit whose answer was lost (contract `docNumber`), learnt on a
    // connection of its own while the user may give the wait up. None: unknown.
    std::function<CommitFate(const ContractPresence::InDoubt& commit, const QString& docNumber)> settleLostCommit{};
    // Reads afresh which tagged contracts the database holds, into `presence`, before the
    // question about them; false: the user gave the reading up, nothing is to be written.
    // None: the marks stand as they are.
    std::function<bool()> refreshPresence{};
    // Told each contract's failure state (code 0: nothing failed) once the run has applied its
    // outcome, before an error ends the run. None: not told.
    std::function<void(const FailureState&)> contractEnded{};
};
