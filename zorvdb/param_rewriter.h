#pragma once

#include <QString>
#include <QStringList>

namespace zorvdb {

// The server takes only positional '?' markers. A statement with ":name" markers becomes the
// same text with '?' in their places and the names in marker order (a name used twice appears
// twice). Literals ('...', "...", q'{...}') and comments (-- ..., /* ... */) are copied as they
// stand. In an `execute block` only the header's parameter list is rewritten: ":name" in the
// block's body is one of its variables.
struct RewrittenSql {
    QString text;
    QStringList names;  // as written; the query compares them without regard to case
};

RewrittenSql rewriteParams(const QString& sql);

}  // namespace zorvdb
