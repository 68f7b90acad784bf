/*
 * Wraps one prepared server statement so the query layer can run it repeatedly. The constructor
 * prepares the rewritten text, records whether it is a select, and reads the output layout once
 * into Column entries and a name index. bind() picks a type and length (a slot) for each argument.
 * It rebuilds the input metadata through rebuildInput() only when those slots change, then writes
 * the values into the shared input buffer at the offsets that metadata gives. read() decodes one
 * column of a fetched row into a Value.
 */
#include "zorvdb/prepared_statement.h"

#include "zorvdb/db_error.h"
#include "common/win1251.h"

#include <ibase.h>

#include <cmath>
#include <cstring>

namespace zorvdb {

using namespace Firebird;

namespace {

// Charset ids as the metadata reports them: text columns with kOctets are read as Latin-1 bytes
// and every other charset as WIN1251. Every input text slot is declared with kWin1251.
constexpr unsigned kWin1251 = 52;
constexpr unsigned kOctets = 1;
// The most bytes a bound text may have; it also caps the capacity taken from the server's own
// parameter length.
constexpr unsigned kMaxVarying = 32765;

// Message fields are read and written with memcpy, so no alignment is assumed at any buffer
// offset.
template <typename T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Applies a column's decimal scale to its stored integer: with scale -2 the stored 12345 becomes
// 12345 / 100 = 123.45. Scale 0 keeps the exact integer rather than a double.
Value scaled(qint64 v, int scale)
{
    if (scale == 0)
        return Value(v);
    // Dividing by an exact power of ten rounds once; multiplying by 0.01 would round twice.
    return scale < 0 ? Value(double(v) / std::pow(10.0, -scale)) : Value(double(v) * std::pow(10.0, scale));
}

QString twoDigits(unsigned v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// Zero-padded year-month-day, so year 987, month 3, day 5 gives 0987-03-05.
QString dateText(ISC_DATE date)
{
    unsigned y = 0, m = 0, d = 0;
    fb::util()->decodeDate(date, &y, &m, &d);
    return QString::number(y).rightJustified(4, QLatin1Char('0')) + u'-' + twoDigits(m) + u'-' + twoDigits(d);
}

// The fraction of a second that decodeTime returns is dropped.
QString timeText(ISC_TIME time)
{
    unsigned h = 0, mi = 0, s = 0, frac = 0;
    fb::util()->decodeTime(time, &h, &mi, &s, &frac);
    return twoDigits(h) + u':' + twoDigits(mi) + u':' + twoDigits(s);
}

QString text(const unsigned char* p, unsigned len, unsigned charset)
{
    const char* bytes = reinterpret_cast<const char*>(p);
    return charset == kOctets ? QString::fromLatin1(bytes, len) : fromWin1251(bytes, len);
}

// The pointer is set to null, so calling this again on the same member does nothing.
void releaseMeta(IMessageMetadata*& meta)
{
    if (meta)
        meta->release();
    meta = nullptr;
}

}  // namespace

PreparedStatement::PreparedStatement(IAttachment* att, ITransaction* tra, const QString& sql,
                                     const QString& rewritten, int paramCount)
    : sql_(sql)
{
    // The text is converted before prepare, so a character that WIN1251 cannot hold becomes a
    // DbError without a server call.
    QByteArray bytes;
    try {
        bytes = toWin1251(rewritten);
    } catch (const Win1251Error& e) {
        throw DbError(e.text());  // refused by the program itself, before the server sees it
    }
    fb::Status st;
    // Prepared in SQL dialect 1, with metadata prefetched along with the prepare.
    stmt_ = att->prepare(st.get(), tra, unsigned(bytes.size()), bytes.constData(), 1,
                         IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    // From here stmt_ is held, and a constructor that throws runs no destructor: the catch below
    // must release the statement and any metadata obtained before rethrowing.
    try {
        const unsigned type = stmt_->getType(st.get());
        st.check();
        isSelect_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;

        serverIn_ = stmt_->getInputMetadata(st.get());
        st.check();
        const unsigned inCount = serverIn_->getCount(st.get());
        st.check();
        // The marker count from the rewriter must equal what the server reports, since bind()
        // addresses one server parameter per argument.
        if (int(inCount) != paramCount)
            throw DbError(QStringLiteral("В запросе %1 параметров, а названо %2").arg(inCount).arg(paramCount));

        outMeta_ = stmt_->getOutputMetadata(st.get());
        st.check();
        outLength_ = outMeta_->getMessageLength(st.get());
        const unsigned outCount = outMeta_->getCount(st.get());
        st.check();
        columns_.resize(outCount);
        // Each column's layout is copied once; read() then works from these offsets alone.
        for (unsigned i = 0; i < outCount; ++i) {
            Column& c = columns_[i];
            const char* alias = outMeta_->getAlias(st.get(), i);
            const char* field = outMeta_->getField(st.get(), i);
            c.name = fromWin1251(alias, qsizetype(std::strlen(alias)));
            c.type = outMeta_->getType(st.get(), i);
            c.scale = outMeta_->getScale(st.get(), i);
            c.charset = outMeta_->getCharSet(st.get(), i);
            c.length = outMeta_->getLength(st.get(), i);
            c.offset = outMeta_->getOffset(st.get(), i);
            c.nullOffset = outMeta_->getNullOffset(st.get(), i);
            st.check();
            // The alias wins; the bare field name is a second way to the same column.
            columnByName_.insert(c.name.toUpper(), int(i));
            // QHash::insert replaces an entry, so of two columns sharing an alias the later one
            // wins, while a field name only fills a name not yet taken. In "select a.NAME, b.NAME
            // as N", NAME maps to column 0 and N to column 1.
            const QString fieldName = fromWin1251(field, qsizetype(std::strlen(field))).toUpper();
            if (!fieldName.isEmpty() && !columnByName_.contains(fieldName))
                columnByName_.insert(fieldName, int(i));
        }
    } catch (...) {
        releaseMeta(outMeta_);
        releaseMeta(serverIn_);
        stmt_->release();
        throw;
    }
}

// On success free() releases the interface itself; release() is called only when free() fails.
PreparedStatement::~PreparedStatement()
{
    releaseMeta(inMeta_);
    releaseMeta(outMeta_);
    releaseMeta(serverIn_);
    if (stmt_) {
        fb::Status st;
        stmt_->free(st.get());
        if (st.failed())
            stmt_->release();
    }
}

int PreparedStatement::columnIndex(const QString& name) const
{
    return columnByName_.value(name.toUpper(), -1);
}

// Works in three passes: choose the slot each argument needs, rebuild the input metadata if those
// slots differ from the last ones, then write null flags and values. Arguments come in marker
// order, one per server parameter.
void PreparedStatement::bind(const std::vector<BoundArg>& args)
{
    fb::Status st;
    std::vector<Slot> wanted(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const BoundArg& a = args[i];
        const bool known = i < slots_.size();
        switch (a.kind) {
        case Value::Kind::Int:
            wanted[i] = {SQL_INT64, 8};
            break;
        case Value::Kind::Double:
            wanted[i] = {SQL_DOUBLE, 8};
            break;
        case Value::Kind::Text: {
            if (a.bytes.size() > qsizetype(kMaxVarying))
                throw DbError(QStringLiteral("Текст параметра длиннее %1 байт").arg(kMaxVarying));
            // Grow only: a capacity that settles keeps the metadata from being rebuilt.
            unsigned cap = qMax(1u, unsigned(a.bytes.size()));
            // Example: a first 5-byte bind to a parameter the server declares 20 long gets
            // capacity 20. A later 30-byte bind raises it to 30 and forces a rebuild, and a
            // 10-byte bind after that stays at 30, so nothing is rebuilt. An empty text still gets
            // capacity 1.
            if (known && slots_[i].type == SQL_VARYING)
                cap = qMax(cap, slots_[i].length);
            const unsigned serverType = serverIn_->getType(st.get(), unsigned(i));
            if (serverType == SQL_VARYING || serverType == SQL_TEXT)
                cap = qMax(cap, qMin(kMaxVarying, serverIn_->getLength(st.get(), unsigned(i))));
            wanted[i] = {SQL_VARYING, cap};
            break;
        }
        case Value::Kind::Null:
            // The type of a null does not matter: keep whatever the slot had.
            wanted[i] = known ? slots_[i]
                              : Slot{serverIn_->getType(st.get(), unsigned(i)),
                                     serverIn_->getLength(st.get(), unsigned(i))};
            break;
        }
    }
    // The status of the getType and getLength calls above is checked once, after every slot is
    // chosen.
    st.check();
    // The first bind always builds, since inMeta_ starts out null.
    if (!inMeta_ || wanted != slots_)
        rebuildInput(wanted);

    for (size_t i = 0; i < args.size(); ++i) {
        const BoundArg& a = args[i];
        unsigned char* p = inBuf_.data() + inOffsets_[i];
        // The null indicator is -1 for SQL NULL and 0 otherwise; a null argument writes no data
        // bytes.
        store<short>(inBuf_.data() + inNullOffsets_[i], a.kind == Value::Kind::Null ? -1 : 0);
        switch (a.kind) {
        case Value::Kind::Int:
            store<qint64>(p, a.i);
            break;
        case Value::Kind::Double:
            store<double>(p, a.d);
            break;
        case Value::Kind::Text:
            // A VARYING field is a 2-byte length followed by the bytes; the length fits because
            // longer texts were refused above.
            store<quint16>(p, quint16(a.bytes.size()));
            std::memcpy(p + 2, a.bytes.constData(), size_t(a.bytes.size()));
            break;
        case Value::Kind::Null:
            break;
        }
    }
}

// Starts from a builder over the server's own input description and overrides the slots this
// program fills itself. The new metadata, offsets and buffer replace the old ones only after every
// call has succeeded, so a failure leaves the previous input state in place.
void PreparedStatement::rebuildInput(const std::vector<Slot>& wanted)
{
    fb::Status st;
    IMetadataBuilder* builder = serverIn_->getBuilder(st.get());
    st.check();
    IMessageMetadata* meta = nullptr;
    // All builder calls share one status: the loop stops at the first failure, and the builder is
    // released before that error is thrown.
    for (unsigned i = 0; i < wanted.size() && !st.failed(); ++i) {
        const Slot& s = wanted[i];
        if (s.type == SQL_VARYING) {
            builder->setType(st.get(), i, SQL_VARYING);
            builder->setCharSet(st.get(), i, kWin1251);
            builder->setLength(st.get(), i, s.length);
        } else if (s.type == SQL_INT64 || s.type == SQL_DOUBLE) {
            builder->setType(st.get(), i, s.type);
            // Scale 0, so the field carries the plain integer that bind() stores.
            builder->setScale(st.get(), i, 0);
            builder->setLength(st.get(), i, 8);
        }
        // Any other type is the server's own and stays as described.
    }
    if (!st.failed())
        meta = builder->getMetadata(st.get());
    builder->release();
    st.check();

    const unsigned length = meta->getMessageLength(st.get());
    std::vector<unsigned> offsets(wanted.size()), nullOffsets(wanted.size());
    for (unsigned i = 0; i < wanted.size(); ++i) {
        offsets[i] = meta->getOffset(st.get(), i);
        nullOffsets[i] = meta->getNullOffset(st.get(), i);
    }
    if (st.failed()) {
        meta->release();
        st.check();
    }
    releaseMeta(inMeta_);
    inMeta_ = meta;
    slots_ = wanted;
    inOffsets_ = std::move(offsets);
    inNullOffsets_ = std::move(nullOffsets);
    // The buffer is zero-filled at the new message length, and bind() writes every slot right
    // after.
    inBuf_.assign(length, 0);
}

// Decodes a column from a row laid out by the output metadata. A nonzero null indicator returns a
// null Value before any data bytes are read.
Value PreparedStatement::read(int column, const unsigned char* row) const
{
    const Column& c = columns_[size_t(column)];
    if (load<short>(row + c.nullOffset) != 0)
        return Value();
    const unsigned char* p = row + c.offset;
    switch (c.type) {
    case SQL_SHORT:
        return scaled(load<qint16>(p), c.scale);
    case SQL_LONG:
        return scaled(load<qint32>(p), c.scale);
    case SQL_INT64:
        return scaled(load<qint64>(p), c.scale);
    case SQL_FLOAT:
        return Value(double(load<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Dialect 1 keeps NUMERIC(p>9) as a double that already holds the scaled value.
        return Value(load<double>(p));
    case SQL_TEXT:
        // A CHAR value is read at its full declared length, including any trailing pad.
        return Value(text(p, c.length, c.charset));
    case SQL_VARYING:
        return Value(text(p + 2, load<quint16>(p), c.charset));
    case SQL_BOOLEAN:
        // Booleans become the integers 0 or 1.
        return Value(int(*p != 0));
    case SQL_TYPE_DATE:
        return Value(dateText(load<ISC_DATE>(p)));
    case SQL_TYPE_TIME:
        return Value(timeText(load<ISC_TIME>(p)));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        // Date and time are joined by one space; the fraction of a second is dropped.
        return Value(dateText(ts.timestamp_date) + u' ' + timeText(ts.timestamp_time));
    }
    case SQL_NULL:
        return Value();
    default:
        throw DbError(QStringLiteral("Поле «%1» имеет тип %2, который не читается").arg(c.name).arg(c.type));
    }
}

}  // namespace zorvdb
