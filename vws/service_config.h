#pragma once

#include "common/program_settings.h"

#include <QByteArray>
#include <QString>

// Where the web service is, from the program's settings:
//   ServiceHost  host name or address with an optional port ("vws.ravensk.local",
//                "10.0.0.5:8443"); default kDefaultServiceHost
//   CaFile       optional PEM bundle trusted instead of the system's certificate store
struct ServiceConfig {
    static constexpr const char* kDefaultServiceHost = ProgramSetting::ServiceHost.defaultValue;

    QString host;
    QString caFile;

    // "https://" + host + "/vws/process"
    QByteArray baseUrl() const;

    // Reads the settings now. A ServiceHost that is not a host with an optional port is an
    // error (AppError) naming the value.
    static ServiceConfig fromSettings();
};

// True for "name", "name:port", "1.2.3.4:port", "[::1]:port".
bool isValidServiceHost(const QString& host);
