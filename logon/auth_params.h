#pragma once

#include "logon/password_scrambling.h"

#include <QString>

// The user name and password of the last successful logon that changed them, kept in the
// program's settings as `Username` and `Password` (scrambled).

// Writes both values. Settings that cannot be written store nothing, silently: the credentials
// are a convenience, and the user simply types them again.
void SaveAuthParams(const QString& user, const QString& pass);

// Reads the stored values into the arguments; a value that is not stored leaves its argument
// as it was.
void LoadAuthParams(QString& user, QString& pass);

// The generator of the wrapping characters used by SaveAuthParams (tests fix it).
// An empty function restores the default, the process-wide pseudo-random generator.
void setWrapRandom(WrapRandom random);
