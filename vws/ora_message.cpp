#include "vws/vws_client.h"

QString VwsClient::OraMessage(const QString& mess)
{
    if (!mess.contains(QLatin1String("ORA-")))
        return mess;
    const qsizetype colon = mess.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return mess;  // nothing to cut at: the whole text is the message
    qsizetype start = colon + 1;
    if (start < mess.size() && mess.at(start) == QLatin1Char(' '))
        ++start;  // the blank that follows the error number's colon
    return mess.mid(start);
}
