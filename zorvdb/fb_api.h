#pragma once

// Firebird's object-oriented client API, shared by the classes of this folder only.
#include <firebird/Interface.h>

#include "zorvdb/db_error.h"

#include <QString>

namespace zorvdb::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status vector that turns a failed call into a DbError carrying the server's text.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool failed() const;
    QString message() const;
    // Whether the failure is an update conflict (a row changed or locked by another transaction).
    bool updateConflict() const;
    // Whom the failure comes from, by the codes of the status vector.
    DbError::Cause cause() const;
    // Throws DbError(message()) when the last call failed; clears the vector otherwise.
    void check();
    void clear() { wrapper_.clearException(); }

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

// The server's messages arrive as bytes: UTF-8 when they are valid UTF-8, WIN1251 otherwise.
QString decodeServerText(const char* text, qsizetype size);

}  // namespace zorvdb::fb
