// One program instance for the trials of two instances on one database (scripts/trial-two-instances.sh):
// the program's own window, busy window, progress window and boxes, as main() puts them
// together, driven without anybody at the screen. It logs on (the logon dialog left out),
// refreshes, tags every contract and presses «Перенос отмеченных записей» at a given moment;
// every box is answered with its default button. At the end it prints what the log shows.
//
//   transfer_instance --user NAME --password PASS --press-at EPOCH_MS [--refresh-at EPOCH_MS]
//
// Without --refresh-at the refresh runs at once and the transfer waits for --press-at; with it
// the refresh waits for that moment and the transfer follows it at once (--press-at then only
// bounds nothing). The settings, the journal and the database are the environment's
// (XDG_CONFIG_HOME, XDG_DATA_HOME, FIREBIRD).
#include "app/application_setup.h"
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/main_window.h"
#include "app/qt_modal_boxes.h"
#include "common/busy_window.h"
#include "grids/row_marks.h"
#include "import/import_progress_dialog.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void waitUntil(qint64 epochMs)
{
    while (QDateTime::currentMSecsSinceEpoch() < epochMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    QString user, password;
    qint64 pressAt = 0, refreshAt = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (!std::strcmp(argv[i], "--user"))
            user = value;
        else if (!std::strcmp(argv[i], "--password"))
            password = value;
        else if (!std::strcmp(argv[i], "--press-at"))
            pressAt = value.toLongLong();
        else if (!std::strcmp(argv[i], "--refresh-at"))
            refreshAt = value.toLongLong();
    }

    QtModalBoxes boxes;
    TDataModule1 dm(boxes);
    MainLogic logic(dm, boxes, [] { return QDate::currentDate().year(); });
    BusyWindow busyWindow;
    logic.setBusyWait(busyWindow);
    TForm_zorv2velmar window(logic, boxes);
    boxes.setBeforeShowing([&] { window.showState(); });

    // Every box: its text goes out, and its default button is pressed, as a user pressing Enter.
    QTimer answerer;
    answerer.setInterval(50);
    QObject::connect(&answerer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        say(QStringLiteral("box: ") + box->text().replace(u'\n', u' '));
        if (QPushButton* answer = box->defaultButton())
            answer->click();
        else
            box->accept();
    });
    answerer.start();

    window.FormCreate();
    busyWindow.setOwner(&window);
    ImportProgressDialog progress(&window);
    logic.setTransferProgress(&progress);
    window.show();

    logic.session().logIn(user, password);
    logic.VelmarAuthEvent();
    window.showState();

    const auto refresh = [&] {
        window.findChild<QPushButton*>(QStringLiteral("ContractsUpdateBtn"))->click();
        for (int r = 1; r <= logic.contractsGrid.dataRowCount(); ++r)
            logic.contractsGrid.setMark(r, kMarkTagged);
        window.showState();
    };
    if (refreshAt > 0) {
        waitUntil(refreshAt);
        refresh();
    } else {
        refresh();
        waitUntil(pressAt);
    }
    const int tagged = logic.contractsGrid.dataRowCount();
    // How late the button is pressed: a start-up slower than the script allowed for shows here.
    const qint64 late = refreshAt > 0 ? 0 : qMax<qint64>(0, QDateTime::currentMSecsSinceEpoch() - pressAt);
    const qint64 pressed = QDateTime::currentMSecsSinceEpoch();
    window.findChild<QPushButton*>(QStringLiteral("ContractImport"))->click();
    const qint64 transferMs = QDateTime::currentMSecsSinceEpoch() - pressed;

    int skipped = 0;
    for (int r = 1; r <= logic.logGrid.dataRowCount(); ++r)
        skipped += logic.logGrid.cell(3, r).startsWith(QStringLiteral("Пропущен: ")) ? 1 : 0;
    say(QStringLiteral("tagged=%1 entries=%2 written=%3 failed=%4 skipped=%5 late_ms=%6 pressed_at=%7 transfer_ms=%8")
            .arg(tagged)
            .arg(logic.logGrid.dataRowCount())
            .arg(logic.successCnt.count)
            .arg(logic.failCnt.count)
            .arg(skipped)
            .arg(late)
            .arg(pressed)
            .arg(transferMs));
    window.close();
    return 0;
}
