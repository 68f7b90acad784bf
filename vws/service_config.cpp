/*
 * Reads ServiceHost and CaFile from the program settings, trimmed, and falls back to the default
 * host when ServiceHost is blank. The host is checked with isValidServiceHost before it is
 * returned, so baseUrl is only ever built from a host that passed.
 */
#include "vws/service_config.h"

#include "common/app_error.h"
#include "common/program_settings.h"

#include <QRegularExpression>
#include <QSettings>

bool isValidServiceHost(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch m = pattern.match(host);
    if (!m.hasMatch())
        return false;
    if (m.hasCaptured(1)) {
        // The pattern allows up to five digits, so the range is checked here: "h:0" and "h:70000"
        // both fail.
        const int port = m.captured(1).toInt();
        return port >= 1 && port <= 65535;
    }
    return true;
}

QByteArray ServiceConfig::baseUrl() const
{
    return "https://" + host.toUtf8() + "/vws/process";
}

ServiceConfig ServiceConfig::fromSettings()
{
    const auto settings = openProgramSettings();
    ServiceConfig config;
    config.host = readSetting(*settings, ProgramSetting::ServiceHost).trimmed();
    if (config.host.isEmpty())
        config.host = QString::fromLatin1(kDefaultServiceHost);
    config.caFile = readSetting(*settings, ProgramSetting::CaFile).trimmed();
    // The check runs after the fallback, so the default host is validated as well.
    if (!isValidServiceHost(config.host))
        throw AppError(QStringLiteral("The ServiceHost setting \"%1\" is not a host name with an optional port")
                           .arg(config.host));
    return config;
}
