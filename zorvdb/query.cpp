/*
 * Runs one SQL text with named parameters on the connection's transaction and walks its result row
 * by row. Changing the text drops the cached StatementText pointer, and text() finds it again
 * through the database. boundArgs() turns the parameter map into arguments in marker order,
 * prepare() obtains a PreparedStatement and binds them, and run() either executes it or opens a
 * cursor. fetch() fills row_ first from rows already buffered in ahead_, then from the cursor, so
 * rowCount() and openLookup() can buffer rows without changing how next() walks them.
 */
#include "zorvdb/query.h"

#include "zorvdb/database.h"
#include "zorvdb/fb_api.h"
#include "zorvdb/prepared_statement.h"
#include "zorvdb/transaction.h"
#include "common/win1251.h"

namespace zorvdb {

using namespace Firebird;

namespace {

// Text is converted to WIN1251 here, so a failed conversion throws before any server call.
BoundArg toArg(const Value& v)
{
    BoundArg a;
    a.kind = v.kind();
    switch (v.kind()) {
    case Value::Kind::Int:
        a.i = v.toInt64();
        break;
    case Value::Kind::Double:
        a.d = v.toDouble();
        break;
    case Value::Kind::Text:
        a.bytes = toWin1251(v.toString());
        break;
    case Value::Kind::Null:
        break;
    }
    return a;
}

// The statement and the bound values, byte for byte: the same key means the same select.
QByteArray lookupKey(const StatementText& t, const std::vector<BoundArg>& args)
{
    QByteArray key;
    const StatementText* text = &t;
    // The key starts with the StatementText's address, so two live texts never share a key; each
    // value follows, tagged with its kind.
    key.append(reinterpret_cast<const char*>(&text), sizeof text);
    for (const BoundArg& a : args) {
        key.append(char(a.kind));
        switch (a.kind) {
        case Value::Kind::Int:
            key.append(reinterpret_cast<const char*>(&a.i), sizeof a.i);
            break;
        case Value::Kind::Double:
            // Doubles are keyed by their bits, so 0.0 and -0.0 give different keys.
            key.append(reinterpret_cast<const char*>(&a.d), sizeof a.d);
            break;
        case Value::Kind::Text: {
            const qint64 n = a.bytes.size();
            // The length prefix keeps neighbouring texts apart: ("ab", "c") and ("a", "bc") give
            // different keys.
            key.append(reinterpret_cast<const char*>(&n), sizeof n);
            key.append(a.bytes);
            break;
        }
        case Value::Kind::Null:
            break;
        }
    }
    return key;
}

}  // namespace

void Query::close() noexcept
{
    if (cursor_) {
        fb::Status st;
        cursor_->close(st.get());
        // A cursor whose transaction has already ended cannot be closed; just drop it.
        if (st.failed())
            cursor_->release();
        cursor_ = nullptr;
        stmt_->busy = false;  // only a cursor makes it busy
    }
    stmt_ = nullptr;
    ahead_.clear();
    open_ = false;
    eof_ = true;
    reached_ = 0;
}

void Query::sqlClear()
{
    close();
    sql_.clear();
    hasLines_ = false;
    text_ = nullptr;
    params_.clear();
}

void Query::sqlAdd(const QString& line)
{
    if (hasLines_)
        sql_ += u'\n';
    sql_ += line;
    hasLines_ = true;
    // With text_ cleared, the next text() looks up the statement for the changed sql_.
    text_ = nullptr;
}

void Query::setSql(const QStringList& lines)
{
    sqlClear();
    for (const QString& line : lines)
        sqlAdd(line);
}

StatementText& Query::text()
{
    if (!db_)
        throw DbError(QStringLiteral("Нет подключения к базе данных ЗОРВ"), DbError::Cause::NotConnected);
    if (!text_)
        text_ = &db_->statementText(sql_);
    return *text_;
}

void Query::setParam(const QString& name, const Value& value)
{
    const QString key = name.toUpper();
    // The name is checked against the names the text actually holds, so this needs a connection:
    // with none, text() throws NotConnected.
    if (!text().upperNames.contains(key))
        throw DbError(QStringLiteral("Параметр «%1» не найден в запросе").arg(name));
    params_.insert(key, value);
}

std::vector<BoundArg> Query::boundArgs(StatementText& t) const
{
    // Everything that can be refused without the server is refused before a transaction starts.
    std::vector<BoundArg> args;
    args.reserve(size_t(t.upperNames.size()));
    // There is one argument per marker, so a name written twice in the text is looked up and bound
    // twice.
    for (qsizetype i = 0; i < t.upperNames.size(); ++i) {
        const QString& written = t.rewritten.names.at(i);
        const auto it = params_.constFind(t.upperNames.at(i));
        if (it == params_.constEnd())
            throw DbError(QStringLiteral("Параметр «%1» не задан").arg(written));
        try {
            args.push_back(toArg(*it));
        } catch (const AppError& e) {  // a value that does not convert, or a character beyond WIN1251
            throw DbError(QStringLiteral("Параметр «%1»: %2").arg(written, e.text()));
        }
    }
    return args;
}

PreparedStatement& Query::prepare(StatementText& t, const std::vector<BoundArg>& args)
{
    // handle() starts the transaction when none is active. The callers evaluate boundArgs() before
    // calling here, so a refused parameter never starts one.
    ITransaction* tra = tra_.handle();
    db_->trace(sql_);
    PreparedStatement& ps = db_->prepared(t, tra);
    ps.bind(args);
    return ps;
}

void Query::open()
{
    close();
    StatementText& t = text();
    run(prepare(t, boundArgs(t)));
}

void Query::openLookup()
{
    close();
    StatementText& t = text();
    const std::vector<BoundArg> args = boundArgs(t);
    const QByteArray key = lookupKey(t, args);
    // A hit counts only while a transaction is active, and ended() also clears the map, so cached
    // rows never outlive the transaction that read them.
    if (const auto hit = tra_.lookups_.constFind(key); hit != tra_.lookups_.constEnd() && tra_.inTransaction()) {
        const auto& rows = hit->rows;
        // No cursor is opened: stmt_ reads the cached rows' columns, and with cursor_ null fetch()
        // serves ahead_ and then reports the end.
        stmt_ = hit->statement;
        open_ = true;
        eof_ = rows.empty();
        if (!eof_) {
            row_ = rows.front();
            ahead_.assign(rows.begin() + 1, rows.end());
            reached_ = 1;
        }
        return;
    }
    run(prepare(t, args));
    // rowCount() drains the cursor and fetch() closes it at the end, so the statement is no longer
    // busy when the rows are stored.
    rowCount();  // the whole result, while the cursor is open
    Transaction::LookupRows result{stmt_, {}};
    // An empty result is stored as well, so repeating a look-up that found no rows also skips the
    // server.
    if (!eof_) {
        result.rows.reserve(ahead_.size() + 1);
        result.rows.push_back(row_);
        result.rows.insert(result.rows.end(), ahead_.begin(), ahead_.end());
    }
    tra_.lookups_.insert(key, std::move(result));
}

void Query::run(PreparedStatement& ps)
{
    ITransaction* tra = tra_.handle();
    fb::Status st;
    if (!ps.isSelect()) {
        // execute procedure / insert ... returning: the output row, when there is one, is the result.
        row_.assign(ps.outputLength(), 0);
        ps.statement()->execute(st.get(), tra, ps.inputMetadata(), ps.inputBuffer(), ps.outputMetadata(),
                                row_.empty() ? nullptr : row_.data());
        st.check();
        stmt_ = &ps;
        open_ = true;
        // A statement without output columns has no row to stand on, so it opens already at eof.
        eof_ = ps.columns().empty();
        reached_ = eof_ ? 0 : 1;
        return;
    }
    IResultSet* cursor = ps.statement()->openCursor(st.get(), tra, ps.inputMetadata(), ps.inputBuffer(),
                                                    ps.outputMetadata(), 0);
    st.check();
    cursor_ = cursor;
    stmt_ = &ps;
    ps.busy = true;
    row_.assign(ps.outputLength(), 0);
    open_ = true;
    // The first row is fetched at once, so eof() is meaningful right after open().
    eof_ = !fetch();
    if (!eof_)
        reached_ = 1;
}

bool Query::fetch()
{
    // Rows already buffered by rowCount() or a look-up come first, in their order.
    if (!ahead_.empty()) {
        row_ = std::move(ahead_.front());
        ahead_.pop_front();
        return true;
    }
    // Without a cursor there is nothing more to read: a finished result, a non-select or a cached
    // look-up.
    if (!cursor_)
        return false;
    fb::Status st;
    const int r = cursor_->fetchNext(st.get(), row_.data());
    if (r == IStatus::RESULT_OK)
        return true;
    if (r == IStatus::RESULT_NO_DATA) {
        // The result is read to its end: free the statement for other queries, keep the rows.
        cursor_->close(st.get());
        if (st.failed())
            cursor_->release();
        cursor_ = nullptr;
        stmt_->busy = false;
        return false;
    }
    // The status is copied into locals first; the query is then closed, so it is left closed when
    // the error is thrown.
    const QString message = st.message();
    const DbError::Cause cause = st.cause();
    const bool conflict = st.updateConflict();
    close();
    throw DbError(message, cause, conflict);
}

void Query::next()
{
    if (!open_)
        throw DbError(QStringLiteral("Запрос не открыт"));
    // Past the end next() does nothing instead of throwing.
    if (eof_)
        return;
    eof_ = !fetch();
    if (!eof_)
        ++reached_;
}

Value Query::field(const QString& name) const
{
    if (!open_ || eof_ || !stmt_)
        throw DbError(QStringLiteral("Нет текущей записи для поля «%1»").arg(name));
    const int index = stmt_->columnIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Поле «%1» не найдено").arg(name));
    return stmt_->read(index, row_.data());
}

int Query::fieldCount() const
{
    return stmt_ ? int(stmt_->columns().size()) : 0;
}

Value Query::fieldAt(int index) const
{
    if (!open_ || eof_ || !stmt_)
        throw DbError(QStringLiteral("Нет текущей записи для поля №%1").arg(index));
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Поля №%1 нет в результате").arg(index));
    return stmt_->read(index, row_.data());
}

int Query::rowCount()
{
    if (!open_)
        throw DbError(QStringLiteral("Запрос не открыт"));
    if (cursor_) {
        // The current row is saved because fetch() overwrites row_. Rows already in ahead_ are
        // taken first, so rest keeps the original order.
        std::vector<unsigned char> current = row_;
        std::deque<std::vector<unsigned char>> rest;
        while (fetch())
            rest.push_back(row_);
        row_ = std::move(current);
        ahead_ = std::move(rest);
    }
    // Example: positioned on the third row, reached_ is 3; with four rows still to come the count
    // is 3 + 4 = 7, and the current row is still the third.
    return reached_ + int(ahead_.size());
}

void Query::execSQL()
{
    close();
    StatementText& t = text();
    PreparedStatement& ps = prepare(t, boundArgs(t));
    ITransaction* tra = tra_.handle();
    fb::Status st;
    // A select run here is opened and closed at once, and no row is fetched.
    if (ps.isSelect()) {
        IResultSet* cursor = ps.statement()->openCursor(st.get(), tra, ps.inputMetadata(), ps.inputBuffer(),
                                                        ps.outputMetadata(), 0);
        st.check();
        cursor->close(st.get());
        if (st.failed())
            cursor->release();
        return;
    }
    // Output from execute procedure or a returning clause goes to a local buffer and is discarded.
    std::vector<unsigned char> out(ps.outputLength());
    ps.statement()->execute(st.get(), tra, ps.inputMetadata(), ps.inputBuffer(), ps.outputMetadata(),
                            out.empty() ? nullptr : out.data());
    st.check();
}

}  // namespace zorvdb
