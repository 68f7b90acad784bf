#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class MainLogic;
class ModalBoxes;
class ContractsGridView;
class LogGridView;
class CounterLabel;
class ContractsFindBar;

// The main window: a fixed-size window that shows the state held by MainLogic and hands every
// user action to it. Each slot runs through the general error rule, then refreshes the controls.
class TForm_zorv2velmar : public QWidget {
    Q_OBJECT
public:
    TForm_zorv2velmar(MainLogic& logic, ModalBoxes& boxes, QWidget* parent = nullptr);

    // "MS Sans Serif", 11 pixels: the font of the window and of the program's dialogs.
    static QFont classicFont();

    // Runs the creation steps; every box they raise is shown before the window is.
    void FormCreate();

    // Takes the state of MainLogic into the controls.
    void showState();

    // The program is asked to end from outside (a termination signal): a message box or dialog
    // open over the window is closed first, as its close button would, then the window closes
    // the normal way once the step that opened it has gone on.
    void endOnRequest();

    // Where «Сохранить журнал…» asks for a file name (empty: the user cancelled) and how
    // «Открыть папку журнала» shows a folder; tests put their own in.
    void setSaveFileChooser(std::function<QString(const QString& proposal)> chooser) { chooseSaveFile_ = std::move(chooser); }
    void setFolderOpener(std::function<void(const QString& folder)> opener) { openFolder_ = std::move(opener); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setTabOrder();
    void guarded(const std::function<void()>& handler);

    void JurPesLabelClick();
    void VelmarLogonBtnClick();
    void VelmarLogoffBtnClick();
    void ContractsUpdateBtnClick();
    void ContractImportClick();
    void SaveLogBtnClick();
    void OpenJournalFolderBtnClick();
    // The totals line follows the contracts grid; many changes in a row are counted once.
    void scheduleTotals();
    void showTotals();

    MainLogic& logic_;
    ModalBoxes& boxes_;
    bool closeAfterTransfer_ = false;
    bool closing_ = false;  // FormClose runs

    QLabel* JurPesLabel = nullptr;
    QLabel* VelmarLogonState = nullptr;
    QPushButton* VelmarLogonBtn = nullptr;
    QPushButton* VelmarLogoffBtn = nullptr;
    QTabWidget* PageControlUnit = nullptr;
    QWidget* ContractsTab = nullptr;
    QWidget* LogTab = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ContractYear = nullptr;
    QPushButton* ContractsUpdateBtn = nullptr;
    QPushButton* ContractImport = nullptr;
    ContractsGridView* ContractsGrid = nullptr;
    QLabel* ZorvPresenceLabel = nullptr;  // «Уже есть в БД ЗОРВ: N», right of the line under the grid
    QLabel* Label2 = nullptr;
    CounterLabel* SuccessCnt = nullptr;
    QLabel* Label3 = nullptr;
    CounterLabel* FailCnt = nullptr;
    LogGridView* LogGrid = nullptr;

    QLabel* ContractsTotals = nullptr;
    ContractsFindBar* ContractsFind = nullptr;
    QPushButton* SaveLogBtn = nullptr;
    QPushButton* OpenJournalFolderBtn = nullptr;
    QLabel* JournalNote = nullptr;
    bool totalsPending_ = false;
    std::function<QString(const QString&)> chooseSaveFile_;
    std::function<void(const QString&)> openFolder_;
};
