#include "zorvdb/transaction.h"

#include "zorvdb/database.h"
#include "zorvdb/fb_api.h"

#include <exception>

namespace zorvdb {

using namespace Firebird;

ITransaction* Transaction::handle()
{
    if (!db_)
        throw DbError(QStringLiteral("Нет подключения к базе данных ЗОРВ"), DbError::Cause::NotConnected);
    IAttachment* att = db_->attachment();
    if (!tra_) {
        db_->trace(QStringLiteral("start transaction"));
        fb::Status st;
        ITransaction* tra = att->startTransaction(st.get(), 0, nullptr);
        st.check();
        tra_ = tra;
    }
    return tra_;
}

void Transaction::commit()
{
    if (!tra_)
        return;
    if (db_) {
        db_->releaseCursors();
        db_->trace(QStringLiteral("commit"));
    }
    fb::Status st;
    tra_->commit(st.get());
    st.check();
    ended();  // a successful commit releases the interface
}

void Transaction::rollback()
{
    if (!tra_)
        return;
    if (db_) {
        db_->releaseCursors();
        db_->trace(QStringLiteral("rollback"));
    }
    fb::Status st;
    tra_->rollback(st.get());
    if (st.failed()) {
        // The server undoes what it cannot finish; the handle is of no further use.
        tra_->release();
        ended();
        st.check();
    }
    ended();
}

void Transaction::rollbackQuietly() noexcept
{
    try {
        rollback();
    } catch (const std::exception&) {
        // rollback() has let the handle go before it threw.
    }
}

void Transaction::ended() noexcept
{
    tra_ = nullptr;
    lookups_.clear();
}

}  // namespace zorvdb
