/*
 * Shows the program's modal boxes with Qt widgets: a message, a line of text to type, a yes/no
 * question and a choice among named buttons. Each call runs prepare() first, parents its box to
 * the active window and blocks in exec() until the box closes. Message and question take the
 * program title when the caption is empty, choice always does, and every message box shows its
 * text as plain text.
 */
#include "app/qt_modal_boxes.h"

#include "common/app_title.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Maps the box kinds to Qt icons; None, and any value the switch does not name, gives no icon.
QMessageBox::Icon toQt(ModalBoxes::Icon icon)
{
    switch (icon) {
    case ModalBoxes::Icon::Error: return QMessageBox::Critical;
    case ModalBoxes::Icon::Warning: return QMessageBox::Warning;
    case ModalBoxes::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void QtModalBoxes::message(Icon icon, const QString& text, const QString& caption)
{
    prepare();
    QMessageBox box(toQt(icon), caption.isEmpty() ? appTitle() : caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString QtModalBoxes::input(const QString& caption, const QString& prompt, const QString& proposal)
{
    prepare();
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposal);
    dialog.setInputMode(QInputDialog::TextInput);
    // A cancelled dialog returns the proposal unchanged, the same as accepting it untouched.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : proposal;
}

bool QtModalBoxes::question(const QString& text, const QString& caption)
{
    prepare();
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? appTitle() : caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // The program loads no Qt translations: the buttons are named here.
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    // "Нет" is both default and escape button, so Enter on it, Escape or the close button all give
    // false.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

int QtModalBoxes::choice(Icon icon, const QString& text, const QStringList& buttons, int defaultButton,
                         int escapeButton)
{
    prepare();
    QMessageBox box(toQt(icon), appTitle(), text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> added;
    for (const QString& caption : buttons)
        added << box.addButton(caption, QMessageBox::ActionRole);
    // An index outside the list, such as -1, leaves Qt's own default in place.
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(static_cast<QPushButton*>(added.at(defaultButton)));
    if (escapeButton >= 0 && escapeButton < added.size())
        box.setEscapeButton(added.at(escapeButton));
    box.exec();
    // A box closed without any added button being clicked gives -1 here; then escapeButton is
    // returned exactly as the caller passed it.
    const int pressed = int(added.indexOf(box.clickedButton()));
    return pressed >= 0 ? pressed : escapeButton;
}
