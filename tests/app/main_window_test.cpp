// The main window as the user sees it (offscreen): controls, places, captions, initial states,
// keyboard order and the default button.
#include "app/application_setup.h"
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/main_window.h"
#include "app/qt_modal_boxes.h"
#include "common/program_settings.h"
#include "fake_vws_test_env.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "scripted_boxes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test builds the members in declaration order: a settings directory, ScriptedBoxes, a data
// module and a logic over those boxes, then a window over the logic. This order is required
// because each later member is constructed from the earlier ones, so reordering the fields would
// hand a member an object that is not yet built.
class MainWindow : public ::testing::Test {
protected:
    // Points the program settings at a file in the temporary directory before anything reads them.
    // The year combo gets two items with the second one current, both grids go through GridUpdate,
    // and showState then brings these controls into the widgets. Every test starts from this
    // state.
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs with settings pointing into a
        // directory that does not exist.
        ASSERT_TRUE(settingsDir.isValid());
        setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
        logic.controls.contractYearItems = {QStringLiteral("2025"), QStringLiteral("2026")};
        logic.controls.contractYearIndex = 1;
        GridUpdate(logic.logGrid, 1);
        GridUpdate(logic.contractsGrid, 2);
        // showState copies logic.controls into the widgets; the tests call it again after each
        // change to the controls for the same reason.
        window.showState();
    }
    // Resets the settings path chosen in SetUp before settingsDir goes away with the fixture, so
    // the next test starts from its own file.
    void TearDown() override { setProgramSettingsFile(QString()); }

    // Finds a named descendant of the window. A missing name records a non-fatal failure naming it
    // and returns nullptr, so a caller that dereferences the result must ASSERT on it first, as
    // the button loop does.
    template <typename T>
    T* child(const char* name)
    {
        T* w = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QTemporaryDir settingsDir;
    ScriptedBoxes boxes;
    TDataModule1 dataModule{boxes};
    MainLogic logic{dataModule, boxes, [] { return 2026; }};
    TForm_zorv2velmar window{logic, boxes};
};

TEST_F(MainWindow, ControlsStandAtTheirPlacesWithTheirCaptions)
{
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window.size(), QSize(992, 673));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Перенос документов ВЕЛМАР-ЗОРВ"));

    struct Place {
        const char* name;
        QRect rect;  // an empty size: only the position is fixed
        QString text;
    };
    // geometry() is relative to the parent widget, so each rect is checked in its parent's
    // coordinates, together with the caption.
    const Place places[] = {
        {"VelmarLogonBtn", {728, 8, 125, 25}, QStringLiteral("Подключиться")},
        {"VelmarLogoffBtn", {859, 8, 125, 25}, QStringLiteral("Отключиться")},
        {"ContractsUpdateBtn", {127, 9, 105, 33}, QStringLiteral("Обновить")},
        {"ContractImport", {693, 8, 289, 33}, QStringLiteral("Перенос отмеченных записей")},
    };
    for (const Place& p : places) {
        auto* b = child<QPushButton>(p.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->geometry(), p.rect) << p.name;
        EXPECT_EQ(b->text(), p.text) << p.name;
    }
    EXPECT_EQ(child<QTabWidget>("PageControlUnit")->geometry(), QRect(0, 32, 992, 641));
    EXPECT_EQ(child<QWidget>("ContractsGrid")->geometry(), QRect(0, 48, 983, 546));  // the totals line below
    // The line under the grid: the totals at its left, what the database holds at its right.
    const QRect totals = child<QLabel>("ContractsTotals")->geometry();
    // The presence label sits on the same line as the totals, aligned at its top and ending at x
    // 974.
    const QRect presence = child<QLabel>("ZorvPresenceLabel")->geometry();
    EXPECT_EQ(presence.top(), totals.top());
    EXPECT_EQ(presence.right(), 974);
    // Nothing has been looked up in this fixture, so the presence label is empty.
    EXPECT_TRUE(child<QLabel>("ZorvPresenceLabel")->text().isEmpty());
    EXPECT_EQ(child<QWidget>("LogGrid")->geometry(), QRect(0, 48, 983, 564));
    EXPECT_EQ(child<QLabel>("JurPesLabel")->pos(), QPoint(8, 13));
    EXPECT_EQ(child<QLabel>("VelmarLogonState")->text(), QStringLiteral("ВЕЛМАР: Подключение не установлено"));
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("Год"));
    EXPECT_EQ(child<QLabel>("Label2")->text(), QStringLiteral("Перенесено успешно:"));
    EXPECT_EQ(child<QLabel>("Label3")->text(), QStringLiteral("Ошибки:"));
    // Before any transfer has run, both counters read "--".
    EXPECT_EQ(child<QLabel>("SuccessCnt")->text(), QStringLiteral("--"));
    EXPECT_EQ(child<QLabel>("FailCnt")->text(), QStringLiteral("--"));

    auto* tabs = child<QTabWidget>("PageControlUnit");
    // The contracts tab, index 0, is the one in front at start.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Контракты [ВЕЛМАР -> ЗОРВ]"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Журнал импорта"));

    auto* years = child<QComboBox>("ContractYear");
    // A non-editable combo lets the year be chosen only from contractYearItems.
    EXPECT_FALSE(years->isEditable());
    EXPECT_EQ(years->count(), 2);
    EXPECT_EQ(years->currentText(), QStringLiteral("2026"));
    // contractImportEnabled was not set in SetUp, so the transfer button starts disabled.
    EXPECT_FALSE(child<QPushButton>("ContractImport")->isEnabled());
}

// The Tab order runs year combo, transfer button, update button, grid. nextInFocusChain follows
// the focus chain the window set up, not the on-screen layout.
TEST_F(MainWindow, KeyboardOrderOfTheContractsTab)
{
    auto* years = child<QComboBox>("ContractYear");
    EXPECT_EQ(years->nextInFocusChain(), child<QPushButton>("ContractImport"));
    EXPECT_EQ(child<QPushButton>("ContractImport")->nextInFocusChain(), child<QPushButton>("ContractsUpdateBtn"));
    EXPECT_EQ(child<QPushButton>("ContractsUpdateBtn")->nextInFocusChain(), child<QWidget>("ContractsGrid"));
}

TEST_F(MainWindow, ChoosingTheYearReachesTheLogic)
{
    // Changing the combo's index alone, with no showState call, must reach logic.controls: index 0
    // makes contractYearText give "2025".
    child<QComboBox>("ContractYear")->setCurrentIndex(0);
    EXPECT_EQ(logic.controls.contractYearText(), QStringLiteral("2025"));
}

TEST_F(MainWindow, EnterPressesTheTransferButtonOnlyWhenItIsEnabled)
{
    // Enter goes to the default button. While that button is disabled the key must do nothing, so
    // no box appears.
    window.show();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // The enabled flag reaches the button only through showState; after that, Enter runs the
    // transfer.
    logic.controls.contractImportEnabled = true;
    window.showState();
    QTest::keyClick(&window, Qt::Key_Return);
    // No tagged contract: the transfer answers with its warning and nothing else.
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Нет отмеченных записей")});
}

// --- keys ---

class MainWindowKeys : public ::testing::Test {
protected:
    // Counts each run of the logon dialog without opening a modal window and answers a fixed user
    // name. This lets a key press on the logon button be observed from the test.
    struct Prompt : LogonPrompt {
        int shown = 0;
        void runLogonDialog() override { ++shown; }
        QString logonUserName() const override { return QStringLiteral("IVANOV"); }
    };

    // The prompt is installed before any key can reach the window. Every push button appends its
    // object name to pressed when it emits clicked, which is how a case tells which handler ran.
    // qWaitForWindowActive is needed because keyboard focus and key events go only to the active
    // window.
    void SetUp() override
    {
        logic.setLogonDialog(&prompt);
        logic.controls.contractYearItems = {QStringLiteral("2025"), QStringLiteral("2026")};
        logic.controls.contractYearIndex = 1;
        GridUpdate(logic.logGrid, 1);
        GridUpdate(logic.contractsGrid, 2);
        for (QPushButton* button : window.findChildren<QPushButton*>())
            QObject::connect(button, &QPushButton::clicked, [this, button] { pressed << button->objectName(); });
        window.showState();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Every control enabled, a session open, nothing pressed or sent yet.
    void reset(MainControls::Page page)
    {
        // Clears the service's recorded requests, the shown boxes, the pressed list and the dialog
        // counter so each case starts empty. It then sets a session id and enables all four
        // buttons so a disabled button never hides what a key does.
        env.server().reset();
        boxes.shown.clear();
        pressed.clear();
        prompt.shown = 0;
        dataModule.SESSION_ID = QStringLiteral("S-1");
        MainControls& c = logic.controls;
        c.velmarLogonBtnEnabled = c.velmarLogoffBtnEnabled = c.contractsUpdateBtnEnabled = c.contractImportEnabled =
            true;
        c.customerInn = QStringLiteral("7701234567");
        c.page = page;
        window.showState();
    }

    // The action codes of the requests the service received.
    QStringList sent()
    {
        // The pattern is compiled once for all calls. A request body with no SCODE element gives
        // an empty captured string, so that request still shows up as an empty entry and fails the
        // comparison.
        static const QRegularExpression code(QStringLiteral("<SCODE>([A-Z_]+)</SCODE>"));
        QStringList codes;
        for (const RecordedRequest& r : env.server().requests())
            codes << code.match(QString::fromUtf8(r.body)).captured(1);
        return codes;
    }

    FakeVwsTestEnv env;
    ScriptedBoxes boxes;
    TDataModule1 dataModule{boxes};
    Prompt prompt;
    MainLogic logic{dataModule, boxes, [] { return 2026; }};
    TForm_zorv2velmar window{logic, boxes};
    QStringList pressed;
};

TEST_F(MainWindowKeys, EachKeyOnEachFocusedControlRunsItsOwnHandler)
{
    // (focused control, key) -> the button whose handler ran, what went to the service, and
    // whether the logon dialog opened. A focused button takes Enter and Space itself; Enter
    // anywhere else presses the transfer button. With no contract tagged, the transfer only
    // says so ("Нет отмеченных записей") and sends nothing.
    const QString transfer = QStringLiteral("ContractImport");
    // logonDialog and page have defaults, so most cases name only the control, the key, the
    // handler and what was sent.
    struct Case {
        const char* focus;
        int key;
        QString handler;  // empty: no button pressed
        QStringList sent;
        bool logonDialog = false;
        MainControls::Page page = MainControls::ContractsTab;
    };
    const Case cases[] = {
        {"VelmarLogonBtn", Qt::Key_Return, QStringLiteral("VelmarLogonBtn"), {}, true},
        {"VelmarLogonBtn", Qt::Key_Enter, QStringLiteral("VelmarLogonBtn"), {}, true},
        {"VelmarLogonBtn", Qt::Key_Space, QStringLiteral("VelmarLogonBtn"), {}, true},
        {"VelmarLogoffBtn", Qt::Key_Return, QStringLiteral("VelmarLogoffBtn"), {QStringLiteral("LOG_OUT")}},
        {"VelmarLogoffBtn", Qt::Key_Space, QStringLiteral("VelmarLogoffBtn"), {QStringLiteral("LOG_OUT")}},
        {"ContractsUpdateBtn", Qt::Key_Return, QStringLiteral("ContractsUpdateBtn"), {QStringLiteral("EXEC_STORED")}},
        {"ContractsUpdateBtn", Qt::Key_Enter, QStringLiteral("ContractsUpdateBtn"), {QStringLiteral("EXEC_STORED")}},
        {"ContractsUpdateBtn", Qt::Key_Space, QStringLiteral("ContractsUpdateBtn"), {QStringLiteral("EXEC_STORED")}},
        {"ContractImport", Qt::Key_Return, transfer, {}},
        {"ContractImport", Qt::Key_Space, transfer, {}},
        {"ContractYear", Qt::Key_Return, transfer, {}},
        {"ContractsGrid", Qt::Key_Return, transfer, {}},
        {"ContractsGrid", Qt::Key_Enter, transfer, {}},
        {"PageControlUnit", Qt::Key_Return, transfer, {}},
        {"LogGrid", Qt::Key_Return, QString(), {}, false, MainControls::LogTab},  // edits the cell
    };
    for (const Case& c : cases) {
        // Names the control and the numeric key code in any failure inside this case.
        SCOPED_TRACE(std::string(c.focus) + " / key " + std::to_string(c.key));
        reset(c.page);
        auto* target = window.findChild<QWidget*>(QLatin1String(c.focus));
        ASSERT_NE(target, nullptr);
        // TabFocusReason gives focus as if the control had been reached by Tab; processEvents then
        // delivers the focus change before focusWidget is read.
        target->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QWidget* focused = QApplication::focusWidget();
        // When a control forwards its focus to a proxy, the proxy holds focus and is the widget
        // that must receive the key.
        ASSERT_EQ(focused, target->focusProxy() ? target->focusProxy() : target);

        // keyClick sends both the press and the release to the focused widget.
        QTest::keyClick(focused, Qt::Key(c.key));

        // Exactly one clicked signal per key is expected: a key handled twice would leave two
        // names in pressed.
        EXPECT_EQ(pressed, c.handler.isEmpty() ? QStringList() : QStringList{c.handler});
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(prompt.shown, c.logonDialog ? 1 : 0);
        // With no contract tagged, every path to the transfer ends in the same single warning.
        if (c.handler == transfer) {
            EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Нет отмеченных записей")});
        }
    }
}

// --- boxes over the window ---

TEST(MainWindowBoxes, ARunEndingInAnErrorShowsTheLogAndCountersBehindTheBox)
{
    // No database and a contract that is not in the document: the run's one entry fails and the
    // run ends in the general error box. Behind that box the log tab must already be in front
    // with its entry and both counters; every box carries exactly the program's title.
    QTemporaryDir settingsDir;
    setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
    // Real modal message boxes, so each box runs its own event loop while the test waits.
    QtModalBoxes boxes;
    TDataModule1 dataModule(boxes);
    MainLogic logic(dataModule, boxes, [] { return 2026; });
    TForm_zorv2velmar window(logic, boxes);
    // Runs showState before each box appears, so the window behind the box already shows the tab,
    // counters and log entry as the logic left them when the box was raised.
    boxes.setBeforeShowing([&] { window.showState(); });

    logic.controls.contractYearItems = {QStringLiteral("2025"), QStringLiteral("2026")};
    logic.controls.contractYearIndex = 1;
    GridUpdate(logic.logGrid, 1);
    GridUpdate(logic.contractsGrid, 2);
    // The document holds only contract ID 1, while the row added below asks for ID 2. Its transfer
    // therefore fails with the not-found message.
    ASSERT_TRUE(dataModule.XMLDocumentVWS.load_string(
        "<CONTRACTS><STATUS>OK</STATUS><MESSAGE><LIST><CONTRACT ID=\"1\"/></LIST></MESSAGE></CONTRACTS>"));
    const int row = logic.contractsGrid.appendRow();
    logic.contractsGrid.setCell(0, row, QStringLiteral("К-2"));
    logic.contractsGrid.setCell(ContractsColumn::ContractId, row, QStringLiteral("2"));
    // The double-click tags the row, so the transfer has exactly one entry to run.
    GridDblClick(logic.contractsGrid, row);
    logic.controls.contractImportEnabled = true;
    window.showState();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Seen {
        QString title, text;
        int page;
        QString success, fail;
        int entries;
    };
    QList<Seen> seen;
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PageControlUnit"));
    auto* logGrid = window.findChild<QWidget*>(QStringLiteral("LogGrid"));
    // Because each box runs a nested event loop, the keyClick below does not return while a box is
    // open. This 20 ms timer fires inside that loop, records what the window shows, and clicks OK
    // to let the run go on.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal box is up on this tick, so there is nothing to record.
        if (!box)
            return;
        seen.append({box->windowTitle(), box->text(), tabs->currentIndex(),
                     window.findChild<QLabel*>(QStringLiteral("SuccessCnt"))->text(),
                     window.findChild<QLabel*>(QStringLiteral("FailCnt"))->text(),
                     logGrid->isVisible() ? logic.logGrid.dataRowCount() : -1});
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(20);

    // Enter on the grid presses the transfer button; the call returns only after the timer has
    // answered both boxes.
    QTest::keyClick(window.findChild<QWidget*>(QStringLiteral("ContractsGrid")), Qt::Key_Return);
    answer.stop();
    setProgramSettingsFile(QString());

    // The first box is the database connection error, since no database is reachable here. The
    // second is the run's error, raised with the log tab (index 1) in front, counters reading 0
    // and 1, and one log entry.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].text, QStringLiteral("Ошибка подключения к БД ЗОРВ"));
    EXPECT_EQ(seen[1].text, QStringLiteral("Контракт с ID «2» не найден в документе с контрактами"));
    EXPECT_EQ(seen[1].page, 1);
    EXPECT_EQ(seen[1].success, QStringLiteral("0 шт."));
    EXPECT_EQ(seen[1].fail, QStringLiteral("1 шт."));
    EXPECT_EQ(seen[1].entries, 1);
    for (const Seen& s : seen)
        EXPECT_EQ(s.title, QStringLiteral("Перенос документов ВЕЛМАР-ЗОРВ"));
}

// --- titles ---

TEST(ApplicationSetUp, LeavesNoDisplayNameForTheToolkitToAppendToTitles)
{
    // The window system shows "<title> — <display name>" once a display name is set; without
    // one, the display name is the application's name and titles stay exactly as given.
    setUpApplication();
    // With no display name set, Qt returns the application name here, so the two compare equal.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("zorv2velmar"));
}

}  // namespace
