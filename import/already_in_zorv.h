#pragma once

#include "common/abandonable_call.h"
#include "common/busy_wait.h"
#include "grids/contract_presence.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <pugixml.hpp>

namespace zorvdb {
class Database;
}

// What identifies a contract among the agreements of its customer: the contract number, the
// contract date as a ZORV date and the supplier's INN. Numbers are compared without the blanks a
// hand-typed agreement may carry at either end.
struct ContractKey {
    QString number;
    int date = 0;
    qint64 supplierInn = 0;
};
bool operator==(const ContractKey& a, const ContractKey& b);
size_t qHash(const ContractKey& key, size_t seed = 0);

// The key of a contract element; nullopt when its number, date or supplier INN cannot be read.
std::optional<ContractKey> contractKeyOf(pugi::xml_node element);

// The not-deleted agreements of one customer, by the key a contract would match them on; where
// several share a key, the first one read.
using AgreementsByKey = QHash<ContractKey, ContractPresence::Found>;

// The agreement each contract of the list matches, by contract ID. A contract whose number,
// date or supplier INN cannot be read matches nothing: the transfer reports what is wrong with it.
QHash<QString, ContractPresence::Found> matchContracts(const AgreementsByKey& agreements, pugi::xml_node contractList);

// Finds which contracts already have an agreement in a ZORV database, whoever wrote it. It works
// on a connection of its own, so the program's connection stays where the transfer put it; the
// connection is kept between checks of the same database and re-opened when a statement fails.
//
// A refresh starts the reading of the customer's agreements before it asks the web service,
// so the one statement runs while the answer is on its way and only the matching is left when
// the contracts are there.
class AlreadyInZorvCheck {
public:
    AlreadyInZorvCheck();
    ~AlreadyInZorvCheck();  // waits for readings still running (at most the connect time-out)
    AlreadyInZorvCheck(const AlreadyInZorvCheck&) = delete;
    AlreadyInZorvCheck& operator=(const AlreadyInZorvCheck&) = delete;

    // Starts reading the not-deleted agreements of customer `customerInn` on a thread of its
    // own (an AbandonableCall). A reading still running is given up. A customer INN that is no number makes the
    // reading fail at once.
    void startReading(const QString& databaseName, const QString& customerInn);
    // Whether the reading started last has ended (or none was started).
    bool readingDone() const;
    // Waits for the reading started last, giving up when the wait is cancelled, and matches
    // the contracts of the list against what it read. nullopt when the check could not run (no reading, no
    // connection, a failed statement, a cancelled wait); it never throws.
    std::optional<QHash<QString, ContractPresence::Found>> finish(pugi::xml_node contractList, BusyWait& wait,
                                                                  const QString& waitText);
    // Gives the reading up: its thread ends on its own and closes its connection. One that has
    // ended already hands its connection back instead.
    void abandonReading() noexcept;

    // What became of a commit whose answer was lost, asked on a fresh connection. The agreement
    // found is written, at any moment. Not found is settled only once the lost connection holds
    // no transaction any more (the server has carried the commit out or rolled it back): until
    // then it is looked at again, for at most `bound` (zero: once). Unknown when that does not
    // come, when the server cannot be reached, or when `signal` is cancelled, which ends the
    // wait at once (a statement in hand is dropped with its connection). Runs on the calling
    // thread, connects within the connect time-out; never throws.
    // Written: `agreement`, when given, gets what was found.
    CommitFate settleLostCommit(const ContractPresence::InDoubt& commit, WaitSignal& signal,
                                std::chrono::milliseconds bound, ContractPresence::Found* agreement = nullptr);
    static constexpr std::chrono::milliseconds kPollInterval{200};

    void close() noexcept;
    // The same, bounded as Database::close(wait, deadline) is.
    void close(WaitSignal& wait, std::chrono::steady_clock::time_point deadline) noexcept;
    // Whether the check keeps a connection open now.
    bool connected() const;

    // The connect time-out of the readings' connections, in seconds; 0: the client's default.
    void setConnectTimeoutSeconds(int seconds) { connectTimeout_ = seconds; }

    struct Connection;
    struct Reading;

private:
    std::unique_ptr<Connection> takeConnection();
    // Waits for the thread of the reading started last, which has ended, takes its connection
    // back and returns what it read.
    std::optional<AgreementsByKey> collectEndedReading();
    void reapEndedReadings();

    int connectTimeout_ = 0;
    std::unique_ptr<Connection> connection_;  // none while a reading has it
    std::optional<AbandonableCall<Reading>> reading_;  // the reading started last
    std::vector<AbandonableCall<Reading>> givenUp_;     // waited for at the check's end
};
