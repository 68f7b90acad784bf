#pragma once

#include "common/app_error.h"

#include <QString>

namespace zorvdb {

// A failure of the database layer: the server's formatted message as what() (the import log
// shows it as it stands) and the SQL text of the statement that failed, when there was one.
class DbError : public AppError {
public:
    explicit DbError(const QString& message, const QString& sql = QString())
        : AppError(message), sql_(sql)
    {
    }
    QString sqlText() const { return sql_; }

private:
    QString sql_;
};

}  // namespace zorvdb
