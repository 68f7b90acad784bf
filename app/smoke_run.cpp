#include "app/smoke_run.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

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
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, window, write, seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Message and input boxes only: a busy window ends by itself, and dismissing it
            // would give up the wait it stands for.
            auto* dialog = qobject_cast<QDialog*>(modal);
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
        if (window && window->isVisible()) {
            timer->stop();
            write(QStringLiteral("window: %1").arg(window->windowTitle()));
            window->close();
            write(window->isVisible() ? QStringLiteral("still open") : QStringLiteral("closed"));
        }
    });
    timer->start();
}
