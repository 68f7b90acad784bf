#pragma once

#include <QString>
#include <QStringList>

namespace zorvdb {

// The server takes only positional '?' markers. A statement with ":name" markers becomes the
// same text with '?' in their places and the names in marker order (a name used twice appears
// twice). Literals ('...', "...", q'{...}') and comments (-- ..., /* ... */) are copied as they
// stand.
struct RewrittenSql {
    QString text;
    QStringList names;  // as written; the query compares them without regard to case
};

RewrittenSql rewriteParams(const QString& sql);

}  // namespace zorvdb
