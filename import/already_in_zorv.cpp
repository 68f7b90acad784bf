#include "import/already_in_zorv.h"

#include "import/contract_reader.h"
#include "common/conversions.h"
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

using namespace zorvdb;

bool operator==(const ContractKey& a, const ContractKey& b)
{
    return a.date == b.date && a.supplierInn == b.supplierInn && a.number == b.number;
}

size_t qHash(const ContractKey& key, size_t seed)
{
    return qHashMulti(seed, key.number, key.date, key.supplierInn);
}

namespace {

std::optional<ContractKey> contractKey(pugi::xml_node element)
{
    try {
        const ContractReader contract(element);
        return ContractKey{contract.text("DOC_NUMBER").trimmed(), get_zorv_date(contract.value("DOC_DATE")),
                           decimalInt64(contract.text("SUPP_INN"))};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<ContractKey> contractKeyOf(pugi::xml_node element)
{
    return contractKey(element);
}

QHash<QString, ContractPresence::Found> matchContracts(const AgreementsByKey& agreements, pugi::xml_node contractList)
{
    QHash<QString, ContractPresence::Found> found;
    if (agreements.isEmpty())
        return found;
    // A contract ID that occurs twice is judged by its first element: that is the one the
    // transfer writes.
    QSet<QString> seen;
    for (pugi::xml_node element : contractList.children()) {
        const pugi::xml_attribute id = element.attribute("ID");
        if (!id)
            continue;
        const QString contractId = QString::fromUtf8(id.value());
        if (seen.contains(contractId))
            continue;
        seen.insert(contractId);
        const std::optional<ContractKey> key = contractKey(element);
        if (!key)
            continue;
        const auto agreement = agreements.constFind(*key);
        if (agreement != agreements.cend())
            found.insert(contractId, *agreement);
    }
    return found;
}

// The check's own connection, handed to a reading's thread for the time it runs.
struct AlreadyInZorvCheck::Connection {
    Database db;
    Transaction tra{db};
    Query query{db, tra};
};

// What a reading hands back: what it read, and the check's connection.
struct AlreadyInZorvCheck::Reading {
    std::optional<AgreementsByKey> agreements;  // nullopt: it could not run
    std::unique_ptr<Connection> connection;
};

namespace {

// Runs `work` on the connection, attached to `databaseName`. A kept connection may have been
// dropped by the server meanwhile: then one retry on a new one. A connection that has just
// failed to open is not tried a second time.
template <typename Work>
bool runOn(AlreadyInZorvCheck::Connection& c, const QString& databaseName,
           const std::function<void(Database&)>& connect, Work&& work) noexcept
{
    const bool kept = c.db.connected() && c.db.databaseName() == databaseName;
    for (int attempt = 0; attempt < (kept ? 2 : 1); ++attempt) {
        try {
            if (!kept || attempt > 0) {
                c.db.close();
                c.db.setDatabaseName(databaseName);
                if (connect)
                    connect(c.db);
                else
                    c.db.open();
            }
            work();
            c.tra.commit();  // a read-only look: ending it lets the next check see newer rows
            return true;
        } catch (const std::exception&) {
            c.db.close();
        }
    }
    return false;
}

// The key and the agreement of the row in hand. A row whose key cannot be read (a null, an INN
// beyond 64 bits) matches no contract: nullopt, and the reading goes on with the next row.
std::optional<std::pair<ContractKey, ContractPresence::Found>> agreementRow(const Query& query)
{
    for (const int keyField : {3, 4, 5})
        if (query.fieldAt(keyField).isNull())
            return std::nullopt;
    try {
        return std::pair{ContractKey{query.fieldAt(3).toString().trimmed(), int(query.fieldAt(4).toInt64()),
                                     query.fieldAt(5).toInt64()},
                         ContractPresence::Found{query.fieldAt(0).toInt64(), query.fieldAt(1).toInt64(),
                                                 query.fieldAt(2).toDouble()}};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

AgreementsByKey readAgreements(Query& query, qint64 customerInn)
{
    AgreementsByKey agreements;
    query.setSql({QStringLiteral("select A.ID, A.INNERNUMBER, A.SUMMA, A.DOCNUMBER, A.AGREEMENTDATE, A.EXECUTER_INN"),
                  QStringLiteral("  from AGREEMENTS A"), QStringLiteral(" where A.CLIENT_INN = :inn and A.ISDELETED = 0")});
    query.setParam(QStringLiteral("inn"), customerInn);
    for (query.open(); !query.eof(); query.next()) {
        if (std::optional<std::pair<ContractKey, ContractPresence::Found>> row = agreementRow(query);
            row && !agreements.contains(row->first))
            agreements.insert(row->first, row->second);
    }
    query.close();
    return agreements;
}

AlreadyInZorvCheck::Reading runReading(std::unique_ptr<AlreadyInZorvCheck::Connection> connection,
                                       const QString& databaseName, std::optional<qint64> customerInn,
                                       int connectTimeout)
{
    std::optional<AgreementsByKey> agreements;
    if (customerInn) {
        connection->db.setConnectTimeoutSeconds(connectTimeout);
        AgreementsByKey read;
        if (runOn(*connection, databaseName, {}, [&] { read = readAgreements(connection->query, *customerInn); }))
            agreements = std::move(read);
    }
    return {std::move(agreements), std::move(connection)};
}

// A reading given up closes its connection: no one takes it back.
void closeGivenUp(AlreadyInZorvCheck::Reading& reading)
{
    reading.connection->db.close();
}

}  // namespace

AlreadyInZorvCheck::AlreadyInZorvCheck() : connection_(std::make_unique<Connection>()) {}

AlreadyInZorvCheck::~AlreadyInZorvCheck()
{
    abandonReading();
    for (AbandonableCall<Reading>& reading : givenUp_)
        reading.wait();
}

std::unique_ptr<AlreadyInZorvCheck::Connection> AlreadyInZorvCheck::takeConnection()
{
    return connection_ ? std::move(connection_) : std::make_unique<Connection>();
}

void AlreadyInZorvCheck::reapEndedReadings()
{
    std::erase_if(givenUp_, [](const AbandonableCall<Reading>& reading) { return reading.ended(); });
}

void AlreadyInZorvCheck::startReading(const QString& databaseName, const QString& customerInn)
{
    abandonReading();
    reapEndedReadings();
    std::optional<qint64> inn;
    try {
        inn = decimalInt64(customerInn);
    } catch (const std::exception&) {
        // No customer, no agreements of it: the reading ends at once, unable to run.
    }
    reading_.emplace(
        [connection = takeConnection(), databaseName, inn, timeout = connectTimeout_]() mutable {
            return runReading(std::move(connection), databaseName, inn, timeout);
        },
        closeGivenUp);
}

bool AlreadyInZorvCheck::readingDone() const
{
    return !reading_ || reading_->ended();
}

std::optional<AgreementsByKey> AlreadyInZorvCheck::collectEndedReading()
{
    Reading ended = reading_->take();
    reading_.reset();
    connection_ = std::move(ended.connection);
    return std::move(ended.agreements);
}

std::optional<QHash<QString, ContractPresence::Found>>
AlreadyInZorvCheck::finish(pugi::xml_node contractList, BusyWait& wait, const QString& waitText)
{
    if (!reading_)
        return std::nullopt;
    if (!readingDone()) {
        AbandonableCall<Reading>* const reading = &*reading_;
        try {
            wait.run(waitText, [reading](WaitSignal& signal) {
                if (!reading->wait(signal))
                    throw OperationCancelled();
            });
        } catch (const std::exception&) {
            abandonReading();
            return std::nullopt;
        }
    }
    const std::optional<AgreementsByKey> agreements = collectEndedReading();
    if (!agreements)
        return std::nullopt;
    return matchContracts(*agreements, contractList);
}

void AlreadyInZorvCheck::abandonReading() noexcept
{
    if (!reading_)
        return;
    if (reading_->giveUp()) {
        givenUp_.push_back(std::move(*reading_));
        reading_.reset();
    } else {
        collectEndedReading();
    }
}

namespace {

// Whether the server still holds a transaction of that connection: one that may yet commit.
// The monitoring tables show what they held when the transaction reading them started, so
// each look is a transaction of its own.
bool holdsTransaction(AlreadyInZorvCheck::Connection& c, qint64 attachmentId)
{
    c.query.setSql({QStringLiteral("select first 1 T.MON$TRANSACTION_ID from MON$TRANSACTIONS T"),
                    QStringLiteral(" where T.MON$ATTACHMENT_ID = :att")});
    c.query.setParam(QStringLiteral("att"), attachmentId);
    c.query.open();
    const bool holds = !c.query.eof();
    c.query.close();
    c.tra.commit();
    return holds;
}

// Whether the agreement is there, in a transaction started after everything looked at before.
bool agreementThere(AlreadyInZorvCheck::Connection& c, qint64 agreementId, ContractPresence::Found* agreement)
{
    c.query.setSql(QStringLiteral("select A.ID, A.INNERNUMBER, A.SUMMA from AGREEMENTS A where A.ID = :id"));
    c.query.setParam(QStringLiteral("id"), agreementId);
    c.query.open();
    const bool there = !c.query.eof();
    if (there && agreement)
        *agreement = ContractPresence::Found{c.query.fieldAt(0).toInt64(), c.query.fieldAt(1).toInt64(),
                                             c.query.fieldAt(2).toDouble()};
    c.query.close();
    c.tra.commit();
    return there;
}

}  // namespace

CommitFate AlreadyInZorvCheck::settleLostCommit(const ContractPresence::InDoubt& commit, WaitSignal& signal,
                                                std::chrono::milliseconds bound, ContractPresence::Found* agreement)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + bound;
    // A connection of its own, fresh: the kept one may have broken with the lost one, and closing
    // it could wait on a server that no longer answers.
    const auto c = std::make_unique<Connection>();
    Database& db = c->db;
    db.setDatabaseName(commit.databaseName);
    db.setConnectTimeoutSeconds(connectTimeout_);
    // A cancel wakes the pause between looks, and drops a statement in hand with its connection:
    // a server that stopped answering would otherwise keep it.
    std::mutex mutex;
    std::condition_variable woken;
    CommitFate fate = CommitFate::Unknown;
    for (;;) {
        bool ended = false;
        bool there = false;
        bool ran = false;
        try {
            if (!db.connected())
                db.open(signal);
            signal.setWakeUp([&] {
                db.cancelOperation(true);
                const std::lock_guard lock(mutex);
                woken.notify_all();
            });
            if (!signal.cancelled()) {
                // Looked at first: a transaction gone by now has left its rows to the look-up after.
                ended = commit.attachmentId == ContractPresence::InDoubt::kWriterGone
                        || (commit.attachmentId > 0 && !holdsTransaction(*c, commit.attachmentId));
                there = agreementThere(*c, commit.agreementId, agreement);
                ran = true;
            }
        } catch (const std::exception&) {
            // Unreachable for the moment, or cancelled: looked at again while time is left.
        }
        signal.setWakeUp([&] {
            const std::lock_guard lock(mutex);
            woken.notify_all();
        });
        if (ran && (there || ended)) {
            fate = there ? CommitFate::Written : CommitFate::NotWritten;
            break;
        }
        if (!ran)
            db.close();
        if (signal.cancelled() || Clock::now() >= deadline)
            break;
        std::unique_lock lock(mutex);
        woken.wait_until(lock, std::min(deadline, Clock::now() + kPollInterval), [&] { return signal.cancelled(); });
    }
    signal.setWakeUp({});
    db.close();
    return fate;
}

void AlreadyInZorvCheck::close() noexcept
{
    abandonReading();
    if (connection_)
        connection_->db.close();
}

void AlreadyInZorvCheck::close(WaitSignal& wait, std::chrono::steady_clock::time_point deadline) noexcept
{
    abandonReading();
    if (connection_)
        connection_->db.close(wait, deadline);
}

bool AlreadyInZorvCheck::connected() const
{
    return connection_ && connection_->db.connected();
}
