#include "import/insert_guard.h"

#include "grids/import_log.h"
#include "zorvdb/query.h"

#include <exception>

void executeInsert(zorvdb::Query& insert, FailureState& failure)
{
    try {
        insert.execSQL();
    } catch (const std::exception& e) {
        failure.code = 100;
        failure.detail = QString::fromUtf8(e.what());
    }
}
