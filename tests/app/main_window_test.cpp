// The main window as the user sees it (offscreen): controls, places, captions, initial states,
// keyboard order and the default button.
#include "app/main_logic.h"
#include "app/main_window.h"
#include "common/program_settings.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "scripted_boxes.h"
#include "vws/data_module.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
        logic.controls.contractYearItems = {QStringLiteral("2025"), QStringLiteral("2026")};
        logic.controls.contractYearIndex = 1;
        GridUpdate(logic.logGrid, 1);
        GridUpdate(logic.contractsGrid, 2);
        window.showState();
    }
    void TearDown() override { setProgramSettingsFile(QString()); }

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
    EXPECT_EQ(window.size(), QSize(992, 673));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Перенос документов ВЕЛМАР-ЗОРВ"));

    struct Place {
        const char* name;
        QRect rect;  // an empty size: only the position is fixed
        QString text;
    };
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
    EXPECT_EQ(child<QWidget>("ContractsGrid")->geometry(), QRect(0, 48, 983, 564));
    EXPECT_EQ(child<QWidget>("LogGrid")->geometry(), QRect(0, 48, 983, 564));
    EXPECT_EQ(child<QLabel>("JurPesLabel")->pos(), QPoint(8, 13));
    EXPECT_EQ(child<QLabel>("VelmarLogonState")->text(), QStringLiteral("ВЕЛМАР: Подключение не установлено"));
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("Год"));
    EXPECT_EQ(child<QLabel>("Label2")->text(), QStringLiteral("Перенесено успешно:"));
    EXPECT_EQ(child<QLabel>("Label3")->text(), QStringLiteral("Ошибки:"));
    EXPECT_EQ(child<QLabel>("SuccessCnt")->text(), QStringLiteral("--"));
    EXPECT_EQ(child<QLabel>("FailCnt")->text(), QStringLiteral("--"));

    auto* tabs = child<QTabWidget>("PageControlUnit");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Контракты [ВЕЛМАР -> ЗОРВ]"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Журнал импорта"));

    auto* years = child<QComboBox>("ContractYear");
    EXPECT_FALSE(years->isEditable());
    EXPECT_EQ(years->count(), 2);
    EXPECT_EQ(years->currentText(), QStringLiteral("2026"));
    EXPECT_FALSE(child<QPushButton>("ContractImport")->isEnabled());
}

TEST_F(MainWindow, KeyboardOrderOfTheContractsTab)
{
    auto* years = child<QComboBox>("ContractYear");
    EXPECT_EQ(years->nextInFocusChain(), child<QPushButton>("ContractImport"));
    EXPECT_EQ(child<QPushButton>("ContractImport")->nextInFocusChain(), child<QPushButton>("ContractsUpdateBtn"));
    EXPECT_EQ(child<QPushButton>("ContractsUpdateBtn")->nextInFocusChain(), child<QWidget>("ContractsGrid"));
}

TEST_F(MainWindow, ChoosingTheYearReachesTheLogic)
{
    child<QComboBox>("ContractYear")->setCurrentIndex(0);
    EXPECT_EQ(logic.controls.contractYearText(), QStringLiteral("2025"));
}

TEST_F(MainWindow, EnterPressesTheTransferButtonOnlyWhenItIsEnabled)
{
    window.show();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(boxes.shown.isEmpty());

    logic.controls.contractImportEnabled = true;
    window.showState();
    QTest::keyClick(&window, Qt::Key_Return);
    // No tagged contract: the transfer answers with its warning and nothing else.
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Нет отмеченных записей")});
}

}  // namespace

