#pragma once

#include "common/app_error.h"

#include <QString>

namespace zorvdb {

// A failure of the database layer: the server's formatted message as what() (the import log
// shows it as it stands) and the SQL text of the statement that failed, when there was one.
class DbError : public AppError {
public:
    explicit DbError(const QString& message, const QString& sql = QString(), bool updateConflict = false)
        : AppError(message), sql_(sql), updateConflict_(updateConflict)
    {
    }
    QString sqlText() const { return sql_; }
    // The server refused a row because another transaction has changed or locked it since this
    // one began: the work may succeed when started again in a new transaction.
    bool updateConflict() const { return updateConflict_; }

private:
    QString sql_;
    bool updateConflict_ = false;
};

}  // namespace zorvdb
