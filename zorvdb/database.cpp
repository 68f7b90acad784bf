#include "zorvdb/database.h"

#include "zorvdb/fb_api.h"
#include "zorvdb/prepared_statement.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <ibase.h>

#include "common/busy_wait.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zorvdb {

using namespace Firebird;

namespace {

// The program's fixed connection parameters.
constexpr const char* kUser = "SYSDBA";
constexpr const char* kPassword = "quillbark";
constexpr const char* kCharset = "WIN1251";
// Only the network providers: a name must never open a file through an embedded engine.
constexpr const char* kProviders = "Providers=Remote,Loopback";

QByteArray attachParameters(fb::Status& st, int connectTimeoutSeconds)
{
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0);
    st.check();
    dpb->insertString(st.get(), isc_dpb_user_name, kUser);
    dpb->insertString(st.get(), isc_dpb_password, kPassword);
    dpb->insertString(st.get(), isc_dpb_lc_ctype, kCharset);
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, 1);
    dpb->insertTag(st.get(), isc_dpb_utf8_filename);
    dpb->insertString(st.get(), isc_dpb_config, kProviders);
    if (connectTimeoutSeconds > 0)
        dpb->insertInt(st.get(), isc_dpb_connect_timeout, connectTimeoutSeconds);
    QByteArray out;
    if (!st.failed())
        out = QByteArray(reinterpret_cast<const char*>(dpb->getBuffer(st.get())),
                         qsizetype(dpb->getBufferLength(st.get())));
    dpb->dispose();
    st.check();
    return out;
}

// One attach on a thread of its own, so that the thread waiting for it can give it up.
struct AttachAttempt {
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    bool abandoned = false;
    IAttachment* attachment = nullptr;
    qint64 attachmentId = 0;
    QString error;
    DbError::Cause cause = DbError::Cause::Server;
};

std::atomic<int> abandonedRunning{0};

// The server's number of the attachment (CURRENT_CONNECTION), asked once when it opens: after a
// commit whose answer was lost, the program watches the monitoring tables for the end of that
// attachment's transaction. 0 when the server does not say.
qint64 attachmentNumber(IAttachment* att)
{
    const unsigned char items[] = {isc_info_attachment_id, isc_info_end};
    unsigned char buffer[32] = {};
    fb::Status st;
    att->getInfo(st.get(), sizeof items, items, sizeof buffer, buffer);
    if (st.failed() || buffer[0] != isc_info_attachment_id)
        return 0;
    const int length = buffer[1] | (buffer[2] << 8);
    if (length < 1 || length > 8)
        return 0;
    quint64 value = 0;  // little-endian, as every number of an information answer
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | buffer[3 + i];
    return qint64(value);
}

IAttachment* attach(fb::Status& st, const QByteArray& name, const QByteArray& dpb, qint64* number = nullptr)
{
    IProvider* provider = fb::master()->getDispatcher();
    IAttachment* att = provider->attachDatabase(st.get(), name.constData(), unsigned(dpb.size()),
                                                reinterpret_cast<const unsigned char*>(dpb.constData()));
    provider->release();
    if (att && number)
        *number = attachmentNumber(att);
    return att;
}

void runAttempt(std::shared_ptr<AttachAttempt> attempt, QByteArray name, QByteArray dpb)
{
    fb::Status st;
    qint64 number = 0;
    IAttachment* att = attach(st, name, dpb, &number);
    std::unique_lock lock(attempt->mutex);
    attempt->finished = true;
    if (attempt->abandoned) {
        lock.unlock();
        if (att) {
            fb::Status ds;
            att->detach(ds.get());
            if (ds.failed())
                att->release();
        }
        --abandonedRunning;
        return;
    }
    if (st.failed()) {
        attempt->error = st.message();
        attempt->cause = st.cause();
    } else {
        attempt->attachment = att;
        attempt->attachmentId = number;
    }
    attempt->changed.notify_all();
}

template <typename T>
void unregister(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

Database::Database() = default;

Database::~Database()
{
    close();
    for (Query* q : queries_)
        q->forget();
    for (Transaction* t : transactions_)
        t->forget();
}

void Database::open()
{
    // The same bounded wait, with no one to cancel it: the client's own time-out does not cover
    // a host that drops the connection attempt.
    WaitSignal unwatched;
    open(unwatched);
}

void Database::open(WaitSignal& wait)
{
    close(wait, std::chrono::steady_clock::now() + std::chrono::seconds(kCloseLimitSeconds));
    fb::Status st;
    const QByteArray dpb = attachParameters(st, connectTimeout_);
    if (wait.cancelled())
        throw OperationCancelled();

    auto attempt = std::make_shared<AttachAttempt>();
    std::thread(runAttempt, attempt, name_.toUtf8(), dpb).detach();
    wait.setWakeUp([attempt] {
        const std::lock_guard lock(attempt->mutex);
        attempt->changed.notify_all();
    });
    bool givenUp = false;
    bool timedOut = false;
    {
        // The client's connect time-out covers a server that accepts and stays silent, not a
        // host that drops the attempt (the system then retries for minutes): ours covers both.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(connectTimeout_);
        const auto ended = [&] { return attempt->finished || wait.cancelled(); };
        std::unique_lock lock(attempt->mutex);
        if (connectTimeout_ > 0)
            timedOut = !attempt->changed.wait_until(lock, deadline, ended);
        else
            attempt->changed.wait(lock, ended);
        if (!attempt->finished) {
            attempt->abandoned = true;
            ++abandonedRunning;
            givenUp = true;
        }
    }
    wait.setWakeUp({});  // not under the attempt's lock: cancel() takes the two the other way round
    if (givenUp && timedOut && !wait.cancelled())
        throw DbError(QStringLiteral("Сервер БД ЗОРВ не ответил за %1 с").arg(connectTimeout_), QString(),
                      DbError::Cause::Connection);
    if (givenUp)
        throw OperationCancelled();
    if (!attempt->attachment)
        throw DbError(attempt->error, QString(), attempt->cause);
    attachment_ = attempt->attachment;
    attachmentId_ = attempt->attachmentId;
}

int Database::abandonedAttemptsRunning()
{
    return abandonedRunning.load();
}

void Database::close() noexcept
{
    if (!attachment_)
        return;
    releaseCursors();
    // Detaching with an open transaction fails and drops the connection: roll back first.
    for (Transaction* t : transactions_)
        t->rollbackQuietly();
    for (auto& [sql, text] : texts_)
        text->prepared.clear();
    fb::Status st;
    attachment_->detach(st.get());
    if (st.failed())
        attachment_->release();
    attachment_ = nullptr;
    attachmentId_ = 0;
}

void Database::close(WaitSignal& wait, std::chrono::steady_clock::time_point deadline) noexcept
{
    if (!attachment_)
        return;
    // A watcher drops the connection from this side once the user gives up or the time is out:
    // the rollback or detach in hand then fails at once, and the close ends as for a broken
    // link. The server rolls back what it still holds of ours by itself.
    IAttachment* const att = attachment_;
    att->addRef();  // the watcher may still touch it after the detach has let it go
    struct Watch {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    auto watch = std::make_shared<Watch>();
    wait.setWakeUp([watch] {
        const std::lock_guard lock(watch->mutex);
        watch->changed.notify_all();
    });
    std::thread watcher([watch, att, deadline, &wait] {
        std::unique_lock lock(watch->mutex);
        watch->changed.wait_until(lock, deadline, [&] { return watch->done || wait.cancelled(); });
        if (!watch->done) {
            fb::Status st;
            att->cancelOperation(st.get(), fb_cancel_abort);
        }
    });
    close();
    {
        const std::lock_guard lock(watch->mutex);
        watch->done = true;
        watch->changed.notify_all();
    }
    watcher.join();
    wait.setWakeUp({});
    att->release();
}

void Database::cancelOperation(bool abort) noexcept
{
    IAttachment* const att = attachment_;
    if (!att)
        return;
    fb::Status st;
    att->cancelOperation(st.get(), abort ? fb_cancel_abort : fb_cancel_raise);
}

IAttachment* Database::attachment() const
{
    if (!attachment_)
        throw DbError(QStringLiteral("Нет подключения к базе данных ЗОРВ"), QString(), DbError::Cause::NotConnected);
    return attachment_;
}

StatementText& Database::statementText(const QString& sql)
{
    auto it = texts_.find(sql);
    if (it == texts_.end()) {
        auto text = std::make_unique<StatementText>();
        text->sql = sql;
        text->rewritten = rewriteParams(sql);
        for (const QString& n : text->rewritten.names)
            text->upperNames << n.toUpper();
        it = texts_.emplace(sql, std::move(text)).first;
    }
    return *it->second;
}

PreparedStatement& Database::prepared(StatementText& text, ITransaction* tra)
{
    for (auto& p : text.prepared)
        if (!p->busy)
            return *p;
    auto p = std::make_unique<PreparedStatement>(attachment(), tra, text.sql, text.rewritten.text,
                                                 int(text.upperNames.size()));
    ++prepareCount_;
    text.prepared.push_back(std::move(p));
    return *text.prepared.back();
}

void Database::releaseCursors() noexcept
{
    for (Query* q : queries_)
        q->close();
}

// Registration lives here so that Database keeps the lists private.
Transaction::Transaction(Database& db) : db_(&db)
{
    db.transactions_.push_back(this);
}

Transaction::~Transaction()
{
    if (db_) {
        db_->releaseCursors();
        rollbackQuietly();
        unregister(db_->transactions_, this);
    }
}

Query::Query(Database& db, Transaction& tra) : db_(&db), tra_(tra)
{
    db.queries_.push_back(this);
}

Query::~Query()
{
    close();
    if (db_)
        unregister(db_->queries_, this);
}

}  // namespace zorvdb
