#include "import/import_progress_dialog.h"

#include "common/busy_window.h"

#include <QCoreApplication>
#include <QProgressDialog>

ImportProgressDialog::ImportProgressDialog(QWidget* parent) : parent_(parent) {}

ImportProgressDialog::~ImportProgressDialog()
{
    delete dialog_;
}

QString ImportProgressDialog::caption(int index, int total, const QString& docNumber)
{
    return QStringLiteral("Контракт %1 из %2: %3").arg(index).arg(total).arg(docNumber);
}

bool ImportProgressDialog::beforeContract(int index, int total, const QString& docNumber)
{
    if (total <= kShowAbove)
        return true;
    if (!dialog_) {
        dialog_ = new QProgressDialog(parent_);
        BusyWindow::style(*dialog_, QStringLiteral("Остановить"));
        dialog_->setRange(0, total);
        dialog_->show();
    }
    dialog_->setLabelText(caption(index, total, docNumber));
    dialog_->setValue(index - 1);
    // The run blocks the event loop; between contracts the window repaints and takes the click.
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}

void ImportProgressDialog::runEnded()
{
    delete dialog_;
}
