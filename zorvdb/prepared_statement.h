#pragma once

#include "zorvdb/fb_api.h"
#include "zorvdb/param_rewriter.h"
#include "zorvdb/value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zorvdb {

// A parameter value made ready for the wire before any server call: texts already in WIN1251,
// so an unwritable character fails before the statement touches the database.
struct BoundArg {
    Value::Kind kind = Value::Kind::Null;
    qint64 i = 0;
    double d = 0.0;
    QByteArray bytes;
};

// One statement prepared on the attachment, with the metadata and buffers it reuses on every
// execution: the output layout is read once, and the input metadata is rebuilt only when the
// kinds (or the text capacity) of the bound values change.
class PreparedStatement {
public:
    struct Column {
        QString name;
        unsigned type = 0;
        int scale = 0;
        unsigned charset = 0;
        unsigned length = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    PreparedStatement(Firebird::IAttachment* att, Firebird::ITransaction* tra, const QString& sql,
                      const QString& rewritten, int paramCount);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    Firebird::IStatement* statement() const { return stmt_; }
    bool isSelect() const { return isSelect_; }
    const QString& sql() const { return sql_; }

    // Input message for these arguments (one per marker, in marker order).
    void bind(const std::vector<BoundArg>& args);
    Firebird::IMessageMetadata* inputMetadata() const { return inMeta_; }
    unsigned char* inputBuffer() { return inBuf_.empty() ? nullptr : inBuf_.data(); }

    Firebird::IMessageMetadata* outputMetadata() const { return outMeta_; }
    unsigned outputLength() const { return outLength_; }
    const std::vector<Column>& columns() const { return columns_; }
    int columnIndex(const QString& name) const;  // -1 when absent; case-insensitive
    Value read(int column, const unsigned char* row) const;

    // An IStatement runs one cursor at a time; the query holding it marks it busy.
    bool busy = false;

private:
    struct Slot {
        unsigned type = 0;
        unsigned length = 0;
        friend bool operator==(const Slot&, const Slot&) = default;
    };
    void rebuildInput(const std::vector<Slot>& wanted);

    QString sql_;
    Firebird::IStatement* stmt_ = nullptr;
    bool isSelect_ = false;

    Firebird::IMessageMetadata* serverIn_ = nullptr;
    Firebird::IMessageMetadata* inMeta_ = nullptr;
    std::vector<Slot> slots_;
    std::vector<unsigned> inOffsets_, inNullOffsets_;
    std::vector<unsigned char> inBuf_;

    Firebird::IMessageMetadata* outMeta_ = nullptr;
    unsigned outLength_ = 0;
    std::vector<Column> columns_;
    QHash<QString, int> columnByName_;
};

// A statement text as the program writes it: its rewritten form, and the statements prepared
// from it on the current attachment (more than one only while several cursors of the same text
// are open at once).
struct StatementText {
    QString sql;
    RewrittenSql rewritten;
    QStringList upperNames;
    std::vector<std::unique_ptr<PreparedStatement>> prepared;
};

}  // namespace zorvdb
