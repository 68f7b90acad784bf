/*
 * Answers a request body the way the service would. The body is parsed as UTF-8 XML, XREQUEST with
 * XPAYLOAD is required, and the request is dispatched on XACTION/SCODE. LOG_IN checks the company
 * and the account and opens a session token. LOG_OUT and EXEC_STORED need a token held in
 * sessions_, and LOG_OUT removes it. EXEC_STORED runs only the contracts procedure, and
 * answerContractsQuery fills the answer's payload from the request's. Every failure returns a
 * refused envelope carrying an ORA- text.
 */
#include "vws_protocol.h"

#include "vws_answers.h"

#include <QRandomGenerator>

namespace {

// child_value gives an empty string for a missing child or a null parent, so absent elements
// compare as empty text.
QString childText(pugi::xml_node parent, const char* name)
{
    return QString::fromUtf8(parent.child_value(name));
}

}  // namespace

QString VwsProtocol::newToken()
{
    // The token is "S", the running count, a dash, then a random 32-bit value as eight zero-padded
    // hex digits, for example "S3-00a1f2c4". The count keeps tokens distinct even when random
    // values repeat.
    return QStringLiteral("S%1-%2").arg(++issued_).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QByteArray VwsProtocol::answer(const QByteArray& requestBody)
{
    pugi::xml_document request;
    const pugi::xml_parse_result parsed =
        request.load_buffer(requestBody.constData(), size_t(requestBody.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        return vwsanswer::refused(QStringLiteral("ORA-20000: Неверный запрос: %1").arg(QString::fromUtf8(parsed.description())));

    pugi::xml_node root = request.child("XREQUEST");
    pugi::xml_node payload = root.child("XPAYLOAD");
    if (!root || !payload)
        return vwsanswer::refused(QStringLiteral("ORA-20000: Неверный запрос: нет XREQUEST/XPAYLOAD"));

    // A missing XACTION gives an empty code, which falls through to the unknown-action refusal at
    // the end.
    const QString code = childText(root.child("XACTION"), "SCODE");

    if (code == QLatin1String("LOG_IN")) {
        if (childText(payload, "SCOMPANY") != QString::fromUtf8(kCompany))
            return vwsanswer::refused(QStringLiteral("ORA-20002: Организация не найдена"));
        const QString user = childText(payload, "SUSER");
        const auto account = accounts_.constFind(user);
        // An unknown user and a wrong password get the same refusal.
        if (account == accounts_.constEnd() || *account != childText(payload, "SPASSWORD"))
            return vwsanswer::refused(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        const QString token = newToken();
        sessions_.insert(token);
        return vwsanswer::logonAccepted(token);
    }

    // This is read once for both session actions. A missing SSESSION is empty and matches no
    // issued token, because tokens always start with "S".
    const QString session = childText(payload, "SSESSION");
    if (code == QLatin1String("LOG_OUT")) {
        // remove returns false for an unknown or already closed token, so logging out the same
        // session a second time is refused.
        if (!sessions_.remove(session))
            return vwsanswer::refused(QStringLiteral("ORA-20003: Сеанс не найден"));
        return vwsanswer::ok();
    }

    if (code == QLatin1String("EXEC_STORED")) {
        if (!sessions_.contains(session))
            return vwsanswer::refused(QStringLiteral("ORA-20003: Сеанс не найден"));
        if (childText(payload, "SSTORED") != QLatin1String(kContractsProcedure))
            return vwsanswer::refused(QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier '%1' must be declared")
                                          .arg(childText(payload, "SSTORED")));
        return vwsanswer::ok([&](pugi::xml_node out) { answerContractsQuery(contracts_, payload, out); });
    }

    return vwsanswer::refused(QStringLiteral("ORA-20001: Неизвестное действие %1").arg(code));
}
