#include "zorvdb/database.h"

#include "zorvdb/fb_api.h"
#include "zorvdb/prepared_statement.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <ibase.h>

#include "common/abandonable_call.h"

#include <algorithm>
#include <memory>
#include <optional>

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

// What an attach brings back: the attachment, or the failure.
struct Attached {
    IAttachment* attachment = nullptr;
    qint64 attachmentId = 0;
    QString error;
    DbError::Cause cause = DbError::Cause::Server;
};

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

Attached runAttempt(const QByteArray& name, const QByteArray& dpb)
{
    fb::Status st;
    Attached out;
    out.attachment = attach(st, name, dpb, &out.attachmentId);
    if (st.failed()) {
        out.error = st.message();
        out.cause = st.cause();
    }
    return out;
}

// A connection made after its attempt was given up is let go at once.
void detachLate(Attached& late)
{
    if (!late.attachment)
        return;
    fb::Status ds;
    late.attachment->detach(ds.get());
    if (ds.failed())
        late.attachment->release();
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

    // On a thread of its own, so that this one can give it up.
    AbandonableCall<Attached> attempt([name = name_.toUtf8(), dpb] { return runAttempt(name, dpb); }, detachLate);
    // The client's connect time-out covers a server that accepts and stays silent, not a host
    // that drops the attempt (the system then retries for minutes): ours covers both.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (connectTimeout_ > 0)
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(connectTimeout_);
    if (!attempt.waitOrGiveUp(wait, deadline)) {
        if (wait.cancelled())
            throw OperationCancelled();
        throw DbError(QStringLiteral("Сервер БД ЗОРВ не ответил за %1 с").arg(connectTimeout_),
                      DbError::Cause::Connection);
    }
    const Attached attached = attempt.take();
    if (!attached.attachment)
        throw DbError(attached.error, attached.cause);
    attachment_ = attached.attachment;
    attachmentId_ = attached.attachmentId;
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
    // The close runs on a thread of its own while this one watches it: once the user gives up
    // or the time is out, the connection is dropped from this side, the rollback or detach in
    // hand fails at once, and the close ends as for a broken link. The server rolls back what
    // it still holds of ours by itself.
    IAttachment* const att = attachment_;
    att->addRef();  // still dropped from here after the detach has let it go
    AbandonableCall<void> closing([this] { close(); });
    if (!closing.wait(wait, deadline)) {
        fb::Status st;
        att->cancelOperation(st.get(), fb_cancel_abort);
    }
    closing.wait();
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
        throw DbError(QStringLiteral("Нет подключения к базе данных ЗОРВ"), DbError::Cause::NotConnected);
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
