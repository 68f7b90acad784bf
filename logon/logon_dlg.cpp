/*
 * Builds the fixed-size logon dialog in code and fills it with the stored credentials. It paints
 * empty boxes yellow and enables OK only when both boxes hold text. Edits are tracked in changed_,
 * so that LogOnWithCredentials stores credentials only when one was typed. The dialog is accepted
 * only after a session opens; a refused logon leaves it open for another try.
 */
#include "logon/logon_dlg.h"

#include "common/guarded.h"
#include "logon/auth_params.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

namespace {
const QColor emptyFieldColour(255, 255, 0);

// Turns every letter into upper case as it is typed, pasted or set.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        // The position is taken from the upper-cased prefix, so the caret stays after the same
        // characters; e.g. "aß" with pos 2 becomes "ASS", so pos becomes 3.
        pos = int(input.left(pos).toUpper().size());  // some letters grow when upper-cased
        input = input.toUpper();
        return Acceptable;
    }
};

// A text box that keeps the caret where it is on entry instead of selecting its whole text.
class EntryKeepingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // The base handler may select the whole text on entry; deselecting after it leaves the
        // caret where it was.
        deselect();
    }
};

// The password box shows '*' for every character, whatever the platform's style prefers.
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Sets only the object name and position; each caller sizes its widget itself where needed.
template <class Widget>
Widget* placed(Widget* widget, const char* name, int left, int top)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->move(left, top);
    return widget;
}
}  // namespace

TLogonDlg::TLogonDlg(SessionService& session, ModalBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      session_(session),
      boxes_(boxes)
{
    setObjectName(QStringLiteral("LogonDlg"));
    setWindowTitle(QStringLiteral("Начать сеанс"));
    setModal(true);
    setFixedSize(310, 96);

    UserLabel = placed(new QLabel(QStringLiteral("Пользователь:"), this), "UserLabel", 7, 11);
    UserEdit = placed(new EntryKeepingEdit(this), "UserEdit", 96, 8);
    UserEdit->resize(206, 21);
    PassLabel = placed(new QLabel(QStringLiteral("Пароль:"), this), "PassLabel", 8, 38);
    Password = placed(new EntryKeepingEdit(this), "Password", 96, 35);
    Password->resize(206, 21);
    Password->setEchoMode(QLineEdit::Password);
    auto* starStyle = new StarPasswordStyle;
    starStyle->setParent(Password);  // lives exactly as long as the box that uses it
    Password->setStyle(starStyle);
    UserLabel->setBuddy(UserEdit);
    PassLabel->setBuddy(Password);

    OKBtn = placed(new QPushButton(QStringLiteral("OK"), this), "OKBtn", 146, 62);
    OKBtn->resize(75, 25);
    OKBtn->setDefault(true);
    CancelBtn = placed(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn", 227, 62);
    CancelBtn->resize(75, 25);  // while it has the focus, Enter presses it (it is auto-default)

    setTabOrder(UserEdit, Password);
    setTabOrder(Password, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    connect(UserEdit, &QLineEdit::textChanged, this, &TLogonDlg::UserEditChange);
    connect(Password, &QLineEdit::textChanged, this, &TLogonDlg::PasswordChange);
    connect(OKBtn, &QPushButton::clicked, this, &TLogonDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);  // Escape and the close button too

    // Called after the signals are connected, so loading the stored values fires the change
    // handlers.
    FormCreate();
}

void TLogonDlg::FormCreate()
{
    UserEdit->setValidator(new UpperCaseValidator(UserEdit));
    EditCustom(UserEdit);
    EditCustom(Password);

    QString user;
    QString pass;
    LoadAuthParams(user, pass);
    UserEdit->setText(user);
    Password->setText(pass);
    // Loading the stored values above marked both fields as edited; without this reset every logon
    // would save the same credentials again.
    changed_.reset();
}

void TLogonDlg::EditCustom(QLineEdit* box)
{
    QPalette palette = box->palette();
    // A filled box returns to the application palette's base colour for that widget.
    palette.setColor(QPalette::Base, box->text().isEmpty() ? emptyFieldColour
                                                           : QApplication::palette(box).color(QPalette::Base));
    box->setPalette(palette);
    // Every text change rechecks OK, so it stays disabled while either box is empty.
    OkState();
}

void TLogonDlg::OkState()
{
    OKBtn->setEnabled(!UserEdit->text().isEmpty() && !Password->text().isEmpty());
}

void TLogonDlg::UserEditChange()
{
    EditCustom(UserEdit);
    changed_.user = 1;
}

void TLogonDlg::PasswordChange()
{
    EditCustom(Password);
    changed_.password = 1;
}

void TLogonDlg::OKBtnClick()
{
    // sessionOpened becomes true only if the call returns true; otherwise the dialog stays open.
    bool sessionOpened = false;
    runGuarded(boxes_, [&] {
        sessionOpened = LogOnWithCredentials(session_, UserEdit->text(), Password->text(), changed_);
    });
    if (sessionOpened)
        accept();
}

void TLogonDlg::runLogonDialog()
{
    exec();
}

QString TLogonDlg::logonUserName() const
{
    return UserEdit->text();
}

void TLogonDlg::showEvent(QShowEvent* event)
{
    // The dialog is centred on the available area of its screen before it is shown; e.g. 1920×1040
    // has centre (959, 519), so the 310×96 dialog goes to (804, 471).
    if (const QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}
