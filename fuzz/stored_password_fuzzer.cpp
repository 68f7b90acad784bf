// libFuzzer target over reading the stored credentials: the input is the whole settings file
// as another program (or a damaged disk) may have left it, read by LoadAuthParams; and, as
// text, the stored form of a password, which must come back from a new save unchanged.
#include "common/program_settings.h"
#include "logon/auth_params.h"
#include "logon/password_scrambling.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static int round = 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    // A new name each time: the settings cache knows a file by its name and modification time.
    const QString path = dir.filePath(QStringLiteral("%1.ini").arg(++round));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(input);
    }
    setProgramSettingsFile(path);
    QString user;
    QString pass;
    LoadAuthParams(user, pass);
    setProgramSettingsFile(QString());
    QFile::remove(path);

    const QString stored = QString::fromUtf8(input);
    const QString password = UnscramblePassword(stored);
    const WrapRandom lowest = [](int) { return 0; };
    if (UnscramblePassword(ScramblePassword(password, lowest)) != password)
        std::abort();
    if (UnscramblePassword(ScramblePassword(pass, lowest)) != pass)
        std::abort();
    return 0;
}
