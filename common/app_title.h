#pragma once

#include <QString>

// The program's title: the main window's caption and the caption of every message box.
inline QString appTitle() { return QStringLiteral("Перенос документов ВЕЛМАР-ЗОРВ"); }
