#pragma once

#include "common/app_error.h"

#include <QString>

namespace zorvdb {

// A failure of the database layer: the server's formatted message as what() (the import log
// shows it as it stands), who it comes from, and whether starting again may help.
class DbError : public AppError {
public:
    // Who the failure comes from, so that the program can tell the user what happened: only a
    // Server failure is something the server said about the request.
    enum class Cause {
        Client,        // refused by the program itself before anything was sent (a value it cannot carry)
        Server,        // the server refused or failed the request
        Connection,    // the link to the server broke
        NotConnected,  // there was no connection to send it on
        Cancelled,     // the statement was cancelled ("operation was cancelled")
    };

    explicit DbError(const QString& message, Cause cause = Cause::Client, bool updateConflict = false)
        : AppError(message), cause_(cause), updateConflict_(updateConflict)
    {
    }
    Cause cause() const { return cause_; }
    // The server refused a row because another transaction has changed or locked it since this
    // one began: the work may succeed when started again in a new transaction.
    bool updateConflict() const { return updateConflict_; }

private:
    Cause cause_;
    bool updateConflict_ = false;
};

}  // namespace zorvdb
