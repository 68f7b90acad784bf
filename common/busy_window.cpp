#include "common/busy_window.h"

#include "common/app_title.h"
#include "common/blocking_part.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

namespace {

WaitSignal* currentSignal = nullptr;  // the wait in hand; GUI thread only

QString labelFor(const QString& what, const QString& detail)
{
    return detail.isEmpty() ? what : what + QLatin1Char('\n') + detail;
}

}  // namespace

bool BusyWindow::waiting()
{
    return currentSignal != nullptr;
}

void BusyWindow::cancelCurrent()
{
    if (currentSignal)
        currentSignal->cancel();
}

void BusyWindow::style(QProgressDialog& window, const QString& buttonText)
{
    window.setWindowTitle(appTitle());
    window.setWindowModality(Qt::ApplicationModal);
    window.setCancelButtonText(buttonText);
    window.setAutoReset(false);
    window.setAutoClose(false);
    window.setMinimumDuration(0);
    window.setMinimumWidth(460);
}

void BusyWindow::run(const QString& what, const std::function<void(WaitSignal&)>& call)
{
    WaitSignal signal;

    WaitSignal* const outer = currentSignal;
    currentSignal = &signal;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    QEventLoop loop;
    BlockingPart part(loop, [&] { call(signal); });

    // A short wait shows no window; the windows behind repaint, the user's input waits.
    QTimer::singleShot(kShowAfterMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!part.ended()) {
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = owner_;
        window_ = new QProgressDialog(parent);
        style(*window_, QStringLiteral("Отмена"));
        window_->setRange(0, 0);  // a moving bar: how long it takes is unknown
        window_->setLabelText(labelFor(what, QString()));
        QObject::connect(window_, &QProgressDialog::canceled, &loop, [&] {
            signal.cancel();
            loop.quit();  // waits on below without the window, user input held back
        });
        QTimer detail;
        QObject::connect(&detail, &QTimer::timeout, &loop, [&] {
            if (window_ && !signal.cancelled())
                window_->setLabelText(labelFor(what, signal.detail()));
        });
        detail.start(200);
        window_->show();
        QGuiApplication::restoreOverrideCursor();  // the window says it; the cursor stays free for «Отмена»
        while (!part.ended())
            loop.exec(signal.cancelled() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        detail.stop();
        delete window_;
    }

    QGuiApplication::restoreOverrideCursor();
    currentSignal = outer;
    part.finish();
}
