#pragma once

#include "common/modal_boxes.h"
#include "logon/logon_attempt.h"
#include "logon/logon_prompt.h"
#include "logon/session_service.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The logon dialog: user name and password, OK to log on, Cancel to give up. It is created once
// per run, loads the stored credentials then, and keeps whatever its fields hold between showings.
class TLogonDlg : public QDialog, public LogonPrompt {
    Q_OBJECT
public:
    // Errors of the exchange started by OK are shown through boxes; the dialog then stays open.
    TLogonDlg(SessionService& session, ModalBoxes& boxes, QWidget* parent = nullptr);

    QLabel* UserLabel;
    QLineEdit* UserEdit;
    QLabel* PassLabel;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // OK: logs on with the typed credentials; closes the dialog only when a session opened.
    void OKBtnClick();

    const ChangedFlags& changedFlags() const { return changed_; }

    void runLogonDialog() override;
    QString logonUserName() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void EditCustom(QLineEdit* box);
    void OkState();
    void UserEditChange();
    void PasswordChange();

    SessionService& session_;
    ModalBoxes& boxes_;
    ChangedFlags changed_;
};
