#include "zorvdb/database.h"

#include "zorvdb/fb_api.h"
#include "zorvdb/prepared_statement.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <ibase.h>

#include <algorithm>

namespace zorvdb {

using namespace Firebird;

namespace {

// The program's fixed connection parameters.
constexpr const char* kUser = "SYSDBA";
constexpr const char* kPassword = "quillbark";
constexpr const char* kCharset = "WIN1251";
// Only the network providers: a name must never open a file through an embedded engine.
constexpr const char* kProviders = "Providers=Remote,Loopback";

QByteArray attachParameters(fb::Status& st)
{
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0);
    st.check();
    dpb->insertString(st.get(), isc_dpb_user_name, kUser);
    dpb->insertString(st.get(), isc_dpb_password, kPassword);
    dpb->insertString(st.get(), isc_dpb_lc_ctype, kCharset);
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, 1);
    dpb->insertTag(st.get(), isc_dpb_utf8_filename);
    dpb->insertString(st.get(), isc_dpb_config, kProviders);
    QByteArray out;
    if (!st.failed())
        out = QByteArray(reinterpret_cast<const char*>(dpb->getBuffer(st.get())),
                         qsizetype(dpb->getBufferLength(st.get())));
    dpb->dispose();
    st.check();
    return out;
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
    close();
    fb::Status st;
    const QByteArray dpb = attachParameters(st);
    const QByteArray name = name_.toUtf8();
    IProvider* provider = fb::master()->getDispatcher();
    IAttachment* att = provider->attachDatabase(st.get(), name.constData(), unsigned(dpb.size()),
                                                reinterpret_cast<const unsigned char*>(dpb.constData()));
    provider->release();
    st.check();
    attachment_ = att;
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
}

IAttachment* Database::attachment() const
{
    if (!attachment_)
        throw DbError(QStringLiteral("Нет подключения к базе данных ЗОРВ"));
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
