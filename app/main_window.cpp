#include "app/main_window.h"

#include "app/button_pictures.h"
#include "app/contracts_find_bar.h"
#include "app/contracts_totals.h"
#include "app/counter_label.h"
#include "app/main_logic.h"
#include "common/app_title.h"
#include "common/busy_window.h"
#include "common/guarded.h"
#include "grids/contracts_grid_view.h"
#include "grids/log_grid_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QShortcut>
#include <QStandardPaths>
#include <QUrl>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->move(x, y);
    l->adjustSize();
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& place,
                    const QIcon& picture = QIcon())
{
    auto* b = new QPushButton(picture, text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

QFont TForm_zorv2velmar::classicFont()
{
    // Where the classic UI font is missing, a metric-compatible sans keeps the fixed layout readable.
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setPixelSize(11);
    return f;
}

TForm_zorv2velmar::TForm_zorv2velmar(MainLogic& logic, ModalBoxes& boxes, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , logic_(logic)
    , boxes_(boxes)
{
    setObjectName(QStringLiteral("Form_zorv2velmar"));
    setWindowTitle(appTitle());
    setFont(classicFont());
    setFixedSize(992, 673);
    buildControls();
    setTabOrder();
    showState();
}

void TForm_zorv2velmar::buildControls()
{
    JurPesLabel = label(this, "JurPesLabel", QStringLiteral("ЗОРВ: ИНН ЮЛ"), 8, 13, true);
    JurPesLabel->setCursor(Qt::PointingHandCursor);
    JurPesLabel->installEventFilter(this);

    VelmarLogonState = label(this, "VelmarLogonState", QString(), 487, 13, true);
    VelmarLogonState->setAlignment(Qt::AlignRight | Qt::AlignTop);
    VelmarLogonState->setGeometry(487, 13, 235, VelmarLogonState->sizeHint().height());

    VelmarLogonBtn = button(this, "VelmarLogonBtn", QStringLiteral("Подключиться"), {728, 8, 125, 25}, keyPicture());
    VelmarLogonBtn->setIconSize({16, 16});
    VelmarLogoffBtn = button(this, "VelmarLogoffBtn", QStringLiteral("Отключиться"), {859, 8, 125, 25});

    PageControlUnit = new QTabWidget(this);
    PageControlUnit->setObjectName(QStringLiteral("PageControlUnit"));
    PageControlUnit->setGeometry(0, 32, 992, 641);

    ContractsTab = new QWidget;
    ContractsTab->setObjectName(QStringLiteral("ContractsTab"));
    PageControlUnit->addTab(ContractsTab, QStringLiteral("Контракты [ВЕЛМАР -> ЗОРВ]"));
    LogTab = new QWidget;
    LogTab->setObjectName(QStringLiteral("LogTab"));
    PageControlUnit->addTab(LogTab, QStringLiteral("Журнал импорта"));

    Label6 = label(ContractsTab, "Label6", QStringLiteral("Год"), 8, 18);
    ContractYear = new QComboBox(ContractsTab);
    ContractYear->setObjectName(QStringLiteral("ContractYear"));
    ContractYear->setEditable(false);
    ContractYear->setGeometry(36, 14, 85, ContractYear->sizeHint().height());
    ContractsUpdateBtn = button(ContractsTab, "ContractsUpdateBtn", QStringLiteral("Обновить"), {127, 9, 105, 33}, refreshPicture());
    ContractsUpdateBtn->setIconSize({18, 18});
    ContractImport = button(ContractsTab, "ContractImport", QStringLiteral("Перенос отмеченных записей"), {693, 8, 289, 33}, tickPicture());
    ContractImport->setIconSize({18, 18});
    ContractImport->setDefault(true);
    ContractsGrid = new ContractsGridView(logic_.contractsGrid, ContractsTab);
    ContractsGrid->setObjectName(QStringLiteral("ContractsGrid"));
    // The grid leaves one line below it for the totals.
    ContractsGrid->setGeometry(0, 48, 983, 546);
    ContractsTotals = label(ContractsTab, "ContractsTotals", QString(), 8, 598);
    ContractsFind = new ContractsFindBar(*ContractsGrid, ContractsTab);
    ContractsFind->setGeometry(240, 12, 445, 25);
    // On the totals' line, at its right end: what the database already holds of the contracts.
    ContractsGrid->setPresence(&logic_.presence);
    ContractsGrid->setRowToolTip(
        [this](int row) { return logic_.presence.toolTip(contractIdOfRow(logic_.contractsGrid, row)); });
    ZorvPresenceLabel = label(ContractsTab, "ZorvPresenceLabel", QString(), 8, 598);
    ZorvPresenceLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ZorvPresenceLabel->setGeometry(483, 598, 492, ZorvPresenceLabel->sizeHint().height());

    Label2 = label(LogTab, "Label2", QStringLiteral("Перенесено успешно:"), 8, 8);
    SuccessCnt = new CounterLabel(logic_.successCnt, CounterLabel::Kind::Success, LogTab);
    SuccessCnt->move(122, 8);
    Label3 = label(LogTab, "Label3", QStringLiteral("Ошибки:"), 8, 26);
    FailCnt = new CounterLabel(logic_.failCnt, CounterLabel::Kind::Fail, LogTab);
    FailCnt->move(54, 26);
    LogGrid = new LogGridView(logic_.logGrid, LogTab);
    LogGrid->setObjectName(QStringLiteral("LogGrid"));
    LogGrid->setGeometry(0, 48, 983, 564);
    JournalNote = label(LogTab, "JournalNote", QString(), 200, 8);
    JournalNote->setWordWrap(true);
    JournalNote->setGeometry(200, 6, 470, 38);
    JournalNote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    JournalNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SaveLogBtn = button(LogTab, "SaveLogBtn", QStringLiteral("Сохранить журнал…"), {680, 8, 140, 25});
    OpenJournalFolderBtn = button(LogTab, "OpenJournalFolderBtn", QStringLiteral("Открыть папку журнала"), {826, 8, 156, 25});

    connect(VelmarLogonBtn, &QPushButton::clicked, this, [this] { VelmarLogonBtnClick(); });
    connect(VelmarLogoffBtn, &QPushButton::clicked, this, [this] { VelmarLogoffBtnClick(); });
    connect(ContractsUpdateBtn, &QPushButton::clicked, this, [this] { ContractsUpdateBtnClick(); });
    connect(ContractImport, &QPushButton::clicked, this, [this] { ContractImportClick(); });
    connect(SaveLogBtn, &QPushButton::clicked, this, [this] { SaveLogBtnClick(); });
    connect(OpenJournalFolderBtn, &QPushButton::clicked, this, [this] { OpenJournalFolderBtnClick(); });
    connect(&logic_.contractsGrid, &GridModel::changed, this, [this] { scheduleTotals(); });

    auto shortcut = [this](const QKeySequence& keys, auto handler) {
        auto* s = new QShortcut(keys, ContractsTab);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, handler);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ContractsFind->open(); });
    shortcut(QKeySequence(Qt::Key_F3), [this] { ContractsFind->findNext(); });
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { ContractsFind->findPrevious(); });

    chooseSaveFile_ = [this](const QString& proposal) {
        // A workbook first: its cells keep their types in any spreadsheet; a CSV file for
        // programs that read text.
        const QString workbook = QStringLiteral("Книга Excel (*.xlsx)");
        const QString csv = QStringLiteral("Файлы CSV (*.csv)");
        QString chosen = workbook;
        QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить журнал"), proposal,
                                                    workbook + QStringLiteral(";;") + csv, &chosen);
        // A name typed without its ending gets the one of the chosen kind.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (!path.isEmpty() && suffix != u"xlsx" && suffix != u"csv")
            path += chosen == csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
        return path;
    };
    openFolder_ = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };

    connect(ContractYear, &QComboBox::currentIndexChanged, this,
            [this](int index) { guarded([this, index] { logic_.ContractYearChange(index); }); });
    connect(PageControlUnit, &QTabWidget::currentChanged, this, [this](int index) {
        logic_.controls.page = index == 1 ? MainControls::LogTab : MainControls::ContractsTab;
    });
}

void TForm_zorv2velmar::setTabOrder()
{
    // Contracts tab: year list, transfer, refresh, grid. Top level: tabs, logoff, logon.
    QWidget::setTabOrder(ContractYear, ContractImport);
    QWidget::setTabOrder(ContractImport, ContractsUpdateBtn);
    QWidget::setTabOrder(ContractsUpdateBtn, ContractsGrid);
    QWidget::setTabOrder(ContractsGrid, PageControlUnit);
    QWidget::setTabOrder(PageControlUnit, VelmarLogoffBtn);
    QWidget::setTabOrder(VelmarLogoffBtn, VelmarLogonBtn);
}

void TForm_zorv2velmar::guarded(const std::function<void()>& handler)
{
    runGuarded(boxes_, handler);
    showState();
}

void TForm_zorv2velmar::FormCreate()
{
    guarded([this] { logic_.FormCreate(); });
}

void TForm_zorv2velmar::showState()
{
    const MainControls& c = logic_.controls;
    JurPesLabel->setText(c.jurPesLabelCaption);
    JurPesLabel->adjustSize();
    VelmarLogonState->setText(c.velmarLogonStateCaption);
    VelmarLogonBtn->setEnabled(c.velmarLogonBtnEnabled);
    VelmarLogoffBtn->setEnabled(c.velmarLogoffBtnEnabled);
    ContractsUpdateBtn->setEnabled(c.contractsUpdateBtnEnabled);
    ContractImport->setEnabled(c.contractImportEnabled);

    if (ContractYear->count() != c.contractYearItems.size()) {
        const QSignalBlocker block(ContractYear);
        ContractYear->clear();
        ContractYear->addItems(c.contractYearItems);
    }
    if (ContractYear->currentIndex() != c.contractYearIndex) {
        const QSignalBlocker block(ContractYear);
        ContractYear->setCurrentIndex(c.contractYearIndex);
    }
    PageControlUnit->setCurrentIndex(c.page == MainControls::LogTab ? 1 : 0);

    SuccessCnt->refresh();
    FailCnt->refresh();
    JournalNote->setText(logic_.journalNote);
    JournalNote->setToolTip(logic_.journalNote);
    showTotals();
    ContractsGrid->refresh();
    ZorvPresenceLabel->setText(logic_.presence.statusLine(logic_.contractsGrid));
    LogGrid->refresh();
}

bool TForm_zorv2velmar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == JurPesLabel && event->type() == QEvent::MouseButtonRelease) {
        JurPesLabelClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm_zorv2velmar::keyPressEvent(QKeyEvent* event)
{
    // Enter that no control used comes here. A focused button uses Enter as a press of its own
    // (it only lets the key through because it is not the default button); anywhere else Enter
    // presses the transfer button, the window's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        QAbstractButton* pressed = focused ? focused : ContractImport;
        if (pressed->isEnabled() && pressed->isVisible())
            pressed->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm_zorv2velmar::closeEvent(QCloseEvent* event)
{
    // Closing (the close button, the session ending, SIGTERM) during a transfer: the run stops
    // as with the progress window's stop (a statement still hanging a second later is
    // cancelled), and the window closes when the run has ended. The database is never closed
    // under a running contract.
    if (logic_.transferRunning()) {
        logic_.stopTransfer();
        BusyWindow::cancelCurrent();  // a wait of the run's (its end's look-up) is given up at once
        closeAfterTransfer_ = true;
        event->ignore();
        return;
    }
    // Asked again while the window is closing (its database close waits for a server that
    // hangs): that wait is given up, and the closing in hand ends the window.
    if (closing_) {
        BusyWindow::cancelCurrent();
        event->ignore();
        return;
    }
    // Asked to end (a termination signal) while a wait runs: the wait is given up first, and
    // the window closes once it has ended, the normal way.
    if (BusyWindow::waiting()) {
        BusyWindow::cancelCurrent();
        event->ignore();
        QTimer::singleShot(100, this, &TForm_zorv2velmar::endOnRequest);  // a dialog under the wait closes first
        return;
    }
    closing_ = true;
    guarded([this] { logic_.FormClose(); });
    closing_ = false;
    event->accept();
}

void TForm_zorv2velmar::endOnRequest()
{
    if (!isVisible())
        return;  // closed meanwhile
    // The busy and progress windows are left to closeEvent: closing gives their wait up itself.
    bool closedOne = false;
    for (int tries = 0; tries < 10; ++tries) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || qobject_cast<QProgressDialog*>(modal))
            break;
        modal->close();
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->reject();
        closedOne = true;
    }
    // A dialog closed here returns from its own event loop only when that loop runs again: the
    // window closes after that, not under the step that opened the dialog.
    if (closedOne)
        QTimer::singleShot(100, this, &TForm_zorv2velmar::endOnRequest);
    else
        close();
}

void TForm_zorv2velmar::JurPesLabelClick() { guarded([this] { logic_.JurPesLabelClick(); }); }
void TForm_zorv2velmar::VelmarLogonBtnClick() { guarded([this] { logic_.VelmarLogonBtnClick(); }); }
void TForm_zorv2velmar::VelmarLogoffBtnClick() { guarded([this] { logic_.VelmarLogoffBtnClick(); }); }
void TForm_zorv2velmar::ContractsUpdateBtnClick() { guarded([this] { logic_.ContractsUpdateBtnClick(); }); }
void TForm_zorv2velmar::ContractImportClick()
{
    guarded([this] { logic_.transferTagged(); });
    if (closeAfterTransfer_) {
        closeAfterTransfer_ = false;
        close();
    }
}

void TForm_zorv2velmar::scheduleTotals()
{
    if (totalsPending_)
        return;
    totalsPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] {
            if (totalsPending_)
                showTotals();
        },
        Qt::QueuedConnection);
}

void TForm_zorv2velmar::showTotals()
{
    totalsPending_ = false;
    ContractsTotals->setText(totalsCaption(contractsTotals(logic_.contractsGrid)));
    ContractsTotals->adjustSize();
}

void TForm_zorv2velmar::SaveLogBtnClick()
{
    const QString proposal = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                 .filePath(QStringLiteral("Журнал импорта %1.xlsx")
                                               .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    const QString path = chooseSaveFile_(proposal);
    if (path.isEmpty())
        return;
    guarded([this, &path] { logic_.SaveLogAs(path); });
}

void TForm_zorv2velmar::OpenJournalFolderBtnClick()
{
    const QString folder = logic_.journal.folder();
    QDir().mkpath(folder);  // before the first run there is no folder yet; an empty one is shown
    openFolder_(folder);
}
