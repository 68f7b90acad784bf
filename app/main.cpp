#include "app/application_setup.h"
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/main_window.h"
#include "app/qt_modal_boxes.h"
#include "app/smoke_run.h"
#include "app/termination_signals.h"
#include "common/abandonable_call.h"
#include "common/busy_window.h"
#include "import/import_progress_dialog.h"
#include "logon/logon_dlg.h"

#include <QApplication>
#include <QDate>
#include <QIcon>
#include <QScreen>
#include <QSessionManager>

#include <cstdlib>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    // Installed, the menu entry and the icon theme carry the program's icon under its name.
    QApplication::setDesktopFileName(QStringLiteral("zorv2velmar"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zorv2velmar")));

    QtModalBoxes boxes;

    // The three long-lived objects, in this order: the module, the main window, the logon dialog.
    auto DataModule1 = std::make_unique<TDataModule1>(boxes);
    MainLogic logic(*DataModule1, boxes, [] { return QDate::currentDate().year(); });
    // During the start-up connects the busy window stands alone: the main window shows later.
    BusyWindow busyWindow;
    logic.setBusyWait(busyWindow);
    TForm_zorv2velmar Form_zorv2velmar(logic, boxes);
    boxes.setBeforeShowing([&] { Form_zorv2velmar.showState(); });
    startSmokeRunIfAsked(&Form_zorv2velmar);
    Form_zorv2velmar.FormCreate();
    busyWindow.setOwner(&Form_zorv2velmar);
    TLogonDlg LogonDlg(logic.session(), boxes, &Form_zorv2velmar);
    logic.setLogonDialog(&LogonDlg);
    ImportProgressDialog progress(&Form_zorv2velmar);
    logic.setTransferProgress(&progress);

    // Closing the window runs FormClose (LOG_OUT, the database closed) and ends the program.
    installTerminationSignals(&Form_zorv2velmar, [&] { Form_zorv2velmar.endOnRequest(); });
#ifndef QT_NO_SESSIONMANAGER
    // So does the desktop session ending.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &Form_zorv2velmar,
                     [&](QSessionManager&) { Form_zorv2velmar.close(); });
#endif

    const QRect screen = Form_zorv2velmar.screen()->availableGeometry();
    Form_zorv2velmar.move(screen.center() - Form_zorv2velmar.rect().center());
    Form_zorv2velmar.show();
    const int exitCode = app.exec();
    boxes.setBeforeShowing({});  // the window goes before the objects that may still show a box
    // A database connect given up by the user, or a reading of agreements given up with its
    // refresh, may still wait for its server (at most the connect time-out); everything of ours
    // is closed and written, so the program need not wait.
    if (givenUpCallsRunning() > 0)
        std::_Exit(exitCode);
    return exitCode;
}
