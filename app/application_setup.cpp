/*
 * Sets the process-wide application name and the windows' classic font.
 */
#include "app/application_setup.h"

#include "app/main_window.h"

#include <QApplication>

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("zorv2velmar"));
    QApplication::setFont(TForm_zorv2velmar::classicFont());
}
