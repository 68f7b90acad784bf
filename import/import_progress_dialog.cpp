#include "import/import_progress_dialog.h"

#include "common/blocking_part.h"
#include "common/busy_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

ImportProgressDialog::ImportProgressDialog(QWidget* parent) : parent_(parent) {}

ImportProgressDialog::~ImportProgressDialog()
{
    delete dialog_;
}

QString ImportProgressDialog::caption(int index, int total, const QString& docNumber)
{
    return QStringLiteral("Контракт %1 из %2: %3").arg(index).arg(total).arg(docNumber);
}

void ImportProgressDialog::ensureWindow()
{
    if (dialog_)
        return;
    dialog_ = new QProgressDialog(parent_);
    BusyWindow::style(*dialog_, QStringLiteral("Остановить"));
    dialog_->setRange(0, total_);
    // The click is taken at once; the run stops after the contract in hand. The window stays up
    // (saying so) until then, so that nothing else can be clicked meanwhile.
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this] {
        stopped_ = true;
        showStopping();
    });
    dialog_->setLabelText(caption(index_, total_, docNumber_));
    dialog_->setValue(index_ - 1);
    dialog_->show();
}

void ImportProgressDialog::showStopping()
{
    dialog_->setLabelText(caption(index_, total_, docNumber_) + QStringLiteral("\nОстановка…"));
    if (auto* button = dialog_->findChild<QPushButton*>())
        button->setEnabled(false);
    dialog_->show();
}

void ImportProgressDialog::requestStop()
{
    if (stopped_)
        return;
    stopped_ = true;
    // Between contracts the run ends at the next one; during a contract the window says it is
    // stopping, and the watch of runContractWork cancels what still hangs.
    if (working_) {
        ensureWindow();
        showStopping();
    }
}

bool ImportProgressDialog::beforeContract(int index, int total, const QString& docNumber)
{
    index_ = index;
    total_ = total;
    docNumber_ = docNumber;
    if (index == 1)
        stopped_ = false;
    if (total <= kShowAbove && !dialog_)
        return true;
    ensureWindow();
    if (!stopped_) {
        dialog_->setLabelText(caption(index, total, docNumber));
        dialog_->setValue(index - 1);
    }
    // Between contracts the window repaints and takes the click.
    QCoreApplication::processEvents();
    return !stopped_;
}

void ImportProgressDialog::runContractWork(const std::function<void()>& work,
                                           const std::function<void(bool abort)>& cancelStatement)
{
    QEventLoop loop;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceStop;
    QElapsedTimer sinceCancel;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (!dialog_ && sinceStart.elapsed() >= BusyWindow::kShowAfterMs) {
            ensureWindow();
            loop.quit();  // on again, now taking the clicks of the window
        }
        if (!stopped_)
            return;
        if (!sinceStop.isValid()) {
            sinceStop.start();
            loop.quit();  // on again, with the user's input held back
        }
        if (!sinceCancel.isValid() && sinceStop.elapsed() >= kCancelAfterStopMs) {
            sinceCancel.start();
            cancelStatement(false);
        } else if (sinceCancel.isValid() && sinceCancel.elapsed() >= kAbortAfterCancelMs) {
            sinceCancel.start();
            cancelStatement(true);
        }
    });
    watch.start(50);
    working_ = true;
    BlockingPart part(loop, [&work] { work(); });
    // Until the window shows, the windows behind repaint while the user's input waits.
    while (!part.ended())
        loop.exec(dialog_ && !stopped_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    watch.stop();
    working_ = false;
    part.finish();
}

void ImportProgressDialog::runEnded()
{
    delete dialog_;
    stopped_ = false;
}
