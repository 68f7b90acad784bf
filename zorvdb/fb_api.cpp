/*
 * Gives the Firebird master and utility interfaces as process-wide pointers created on first use,
 * and a status vector per call that classifies and throws its failure. A Status takes its own
 * IStatus from the master and disposes of it in its destructor. Calls pass get(), and check()
 * turns a failed call into a DbError carrying the formatted text, the cause and the
 * update-conflict flag. The vector is cleared either way, so one Status can serve the next call.
 */
#include "zorvdb/fb_api.h"

#include "zorvdb/db_error.h"
#include "common/win1251.h"

#include <QStringDecoder>

#include <ibase.h>

namespace zorvdb::fb {

Firebird::IMaster* master()
{
    // A function-local static, so it is fetched once, on the first call, and the language makes
    // that first initialisation thread-safe.
    static Firebird::IMaster* const m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* const u = master()->getUtilInterface();
    return u;
}

Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status()
{
    status_->dispose();
}

bool Status::failed() const
{
    return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

QString Status::message() const
{
    char buffer[2048];
    const unsigned len = util()->formatStatus(buffer, sizeof buffer,
                                              const_cast<Firebird::CheckStatusWrapper*>(&wrapper_));
    // The formatted text is at most 2048 bytes. Only the length formatStatus reports is decoded,
    // then trimmed of surrounding blanks and line ends.
    return decodeServerText(buffer, qsizetype(len)).trimmed();
}

bool Status::updateConflict() const
{
    // The vector holds (kind, value) pairs, a counted string taking one word more.
    const ISC_STATUS* v = const_cast<Firebird::CheckStatusWrapper&>(wrapper_).getErrors();
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_gds && v[1] == isc_update_conflict)
            return true;
        v += v[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

DbError::Cause Status::cause() const
{
    // The vector is a list of clusters: a kind, then one argument (two for a counted string).
    const intptr_t* v = wrapper_.getErrors();
    bool first = true;
    while (v && *v != isc_arg_end) {
        const intptr_t kind = *v++;
        if (kind == isc_arg_gds) {
            switch (*v) {
            case isc_cancelled:
                // Cancelled wins only when isc_cancelled is the first gds code. Later in the
                // vector it decides nothing and the scan goes on, so a network code after it still
                // gives Connection.
                if (first)
                    return DbError::Cause::Cancelled;
                break;
            case isc_network_error:
            case isc_net_read_err:
            case isc_net_write_err:
            case isc_net_connect_err:
            case isc_net_connect_listen_err:
            case isc_net_lookup_err:
            case isc_conn_lost:
            case isc_lost_db_connection:
            case isc_att_shutdown:
                // A network code anywhere in the vector gives Connection. A vector with none of
                // these codes gives Server.
                return DbError::Cause::Connection;
            default:
                break;
            }
            first = false;
        }
        v += kind == isc_arg_cstring ? 2 : 1;
    }
    return DbError::Cause::Server;
}

void Status::check()
{
    if (failed()) {
        // Text, cause and conflict flag are all read before clear(), which empties the vector they
        // come from.
        const QString text = message();
        const DbError::Cause why = cause();
        const bool conflict = updateConflict();
        clear();
        throw DbError(text, why, conflict);
    }
    clear();
}

QString decodeServerText(const char* text, qsizetype size)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(text, size));
    // Any invalid UTF-8 sequence sends the whole text to WIN1251. For example, a Cyrillic message
    // sent as WIN1251 bytes is not valid UTF-8.
    if (!utf8.hasError())
        return decoded;
    return fromWin1251(text, size);
}

}  // namespace zorvdb::fb
