#include "app/smoke_run.h"

#include "common/busy_window.h"
#include "grids/contracts_grid_view.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString describe(QWidget* box)
{
    if (auto* message = qobject_cast<QMessageBox*>(box))
        return QStringLiteral("box: %1: %2").arg(message->windowTitle(), message->text());
    if (auto* input = qobject_cast<QInputDialog*>(box))
        return QStringLiteral("input: %1: %2").arg(input->windowTitle(), input->labelText());
    return QString();
}

QString labelText(QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<%1 missing>").arg(QLatin1String(name));
}

// Counts the close events that reach the main window: a window that stays open says in the log
// whether it was never asked or refused.
class CloseEvents : public QObject {
public:
    using QObject::QObject;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++count;
        return false;
    }
};

// The steps of ZV_SMOKE_STEPS, taken one at a time while the window shows with no box open.
struct SmokeSteps {
    QStringList pending;
    bool running = false;
    // A logon step fills the logon dialog once; shown again (the logon failed), it is cancelled.
    QStringList credentials;
    QPointer<QDialog> filledLogon;
    bool confirming = false;  // "OK" of the logon dialog pressed and not yet returned

    // Starts the next step; its outcome is written once it has ended. False: none is left.
    bool startNext(QWidget* window, const std::function<void(const QString&)>& write)
    {
        if (pending.isEmpty())
            return false;
        const QString step = pending.takeFirst().trimmed();
        const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        write(QStringLiteral("step: %1").arg(words.value(0)));
        running = true;
        // The step runs from the event loop, not from the timer: its boxes and dialogs run loops
        // of their own, in which the timer must keep firing.
        QMetaObject::invokeMethod(qApp, [this, window, words, write] {
            write(take(window, words));
            running = false;
        }, Qt::QueuedConnection);
        return true;
    }

    QString take(QWidget* window, const QStringList& words)
    {
        const QString what = words.value(0);
        auto click = [window](const char* name) {
            auto* button = window->findChild<QPushButton*>(QLatin1String(name));
            if (!button || !button->isEnabled())
                return false;
            button->click();
            return true;
        };
        if (what == QLatin1String("logon") && words.size() == 3) {
            credentials = words.mid(1);
            filledLogon = nullptr;
            if (!click("VelmarLogonBtn"))
                return QStringLiteral("logon: the button is disabled");
            credentials.clear();
            return QStringLiteral("logon: %1").arg(labelText(window, "VelmarLogonState"));
        }
        if (what == QLatin1String("refresh")) {
            if (!click("ContractsUpdateBtn"))
                return QStringLiteral("refresh: the button is disabled");
            return QStringLiteral("contracts: %1").arg(labelText(window, "ContractsTotals"));
        }
        if (what == QLatin1String("tag") && words.size() == 2) {
            auto* grid = window->findChild<ContractsGridView*>(QStringLiteral("ContractsGrid"));
            if (!grid)
                return QStringLiteral("tag: no contracts grid");
            const int last = std::min(words[1].toInt(), grid->model().rowCount() - 1);
            for (int row = 1; row <= last; ++row) {
                grid->setCurrentCell(0, row);
                grid->tagSelectedAction()->trigger();
            }
            QCoreApplication::processEvents();  // the totals line follows the grid a moment later
            return QStringLiteral("tagged: %1").arg(labelText(window, "ContractsTotals"));
        }
        if (what == QLatin1String("transfer")) {
            if (!click("ContractImport"))
                return QStringLiteral("transfer: the button is disabled");
            return QStringLiteral("transferred: %1, failed: %2")
                .arg(labelText(window, "SuccessCnt"), labelText(window, "FailCnt"));
        }
        return QStringLiteral("unknown step: %1").arg(words.join(QLatin1Char(' ')));
    }

    // The logon dialog of a logon step: filled in and confirmed once.
    bool handleLogon(QDialog* dialog, const std::function<void(const QString&)>& write)
    {
        if (credentials.isEmpty() || dialog->objectName() != QLatin1String("LogonDlg"))
            return false;
        if (confirming)
            return true;
        if (filledLogon == dialog) {
            write(QStringLiteral("logon dialog shown again: cancelled"));
            credentials.clear();
            dialog->reject();
            return true;
        }
        auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("UserEdit"));
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"));
        if (!user || !password || !ok)
            return false;
        filledLogon = dialog;
        user->setText(credentials[0]);
        password->setText(credentials[1]);
        confirming = true;
        QMetaObject::invokeMethod(ok, [this, ok] {
            ok->click();
            confirming = false;
        }, Qt::QueuedConnection);
        return true;
    }
};

}  // namespace

void startSmokeRunIfAsked(QWidget* mainWindow)
{
    const QString path = qEnvironmentVariable("ZV_SMOKE_LOG");
    if (path.isEmpty())
        return;
    auto log = std::make_shared<QFile>(path);
    if (!log->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    auto write = [log](const QString& line) {
        log->write((line + QLatin1Char('\n')).toUtf8());
        log->flush();
    };
    write(QStringLiteral("version: %1").arg(QCoreApplication::applicationVersion()));

    // The boxes of start-up run their own loops before the main loop: a timer of the application
    // fires in all of them.
    auto* timer = new QTimer(qApp);
    timer->setInterval(100);
    QPointer<QWidget> window(mainWindow);
    // A box is written when first seen and dismissed on a later tick, once its own loop runs
    // (on Windows a timer may fire while the box is still being shown).
    auto seen = std::make_shared<QPointer<QDialog>>();
    auto steps = std::make_shared<SmokeSteps>();
    auto* closeEvents = new CloseEvents(mainWindow);
    mainWindow->installEventFilter(closeEvents);
    steps->pending = qEnvironmentVariable("ZV_SMOKE_STEPS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, window, write, seen, steps, closeEvents] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (dialog && dialog->isVisible() && steps->handleLogon(dialog, write))
                return;
            // Message and input boxes only: a busy window ends by itself, and dismissing it
            // would give up the wait it stands for.
            if (!dialog || !dialog->isVisible() || !(qobject_cast<QMessageBox*>(dialog) || qobject_cast<QInputDialog*>(dialog)))
                return;
            if (*seen != dialog) {
                *seen = dialog;
                write(describe(dialog));
            } else {
                dialog->reject();
            }
            return;
        }
        if (steps->running)
            return;
        if (window && window->isVisible() && steps->startNext(window, write))
            return;
        if (window && window->isVisible()) {
            timer->stop();
            write(QStringLiteral("window: %1").arg(window->windowTitle()));
            window->close();
            if (window->isVisible())
                write(QStringLiteral("still open (close events: %1, a wait running: %2)")
                          .arg(closeEvents->count)
                          .arg(BusyWindow::waiting() ? QStringLiteral("yes") : QStringLiteral("no")));
            else
                write(QStringLiteral("closed"));
        }
    });
    timer->start();
}
