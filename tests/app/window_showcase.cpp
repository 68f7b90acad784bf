// The main window with a filled contracts grid, several rows selected and tagged, some already in
// the ZORV database, the find field open and a widened log column, as a user working through many
// contracts sees it.
// Usage: window_showcase <screenshot-prefix>  (saves <prefix>-contracts.png and <prefix>-log.png
// of the whole screen, so run it under Xvfb)
#include "app/contracts_find_bar.h"
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/main_window.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "grids/string_grid_view.h"
#include "import/import_log.h"
#include "scripted_boxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(TForm_zorv2velmar::classicFont());
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window");

    ScriptedBoxes boxes;
    TDataModule1 dataModule{boxes};
    MainLogic logic{dataModule, boxes, [] { return 2026; }};
    TForm_zorv2velmar window{logic, boxes};
    logic.controls.contractYearItems = {QStringLiteral("2025"), QStringLiteral("2026")};
    logic.controls.contractYearIndex = 1;
    GridUpdate(logic.logGrid, 1);
    GridUpdate(logic.contractsGrid, 2);

    const QStringList suppliers{QStringLiteral("ООО \"Ромашка\""), QStringLiteral("ИП Петров А.В."),
                                QStringLiteral("АО \"Водоканал\""), QStringLiteral("ООО \"СтройМастер\"")};
    const QStringList subjects{QStringLiteral("Поставка канцелярских товаров"), QStringLiteral("Холодное водоснабжение"),
                               QStringLiteral("Текущий ремонт кровли"), QStringLiteral("Поставка бумаги для принтеров")};
    GridModel& grid = logic.contractsGrid;
    for (int i = 1; i <= 300; ++i) {
        const int row = grid.appendRow();
        grid.setCell(0, row, QStringLiteral("01483000123240%1").arg(i, 5, 10, QLatin1Char('0')));
        grid.setCell(1, row, QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        grid.setCell(2, row, i == 7 ? QStringLiteral("нет суммы") : QStringLiteral("%1,%2").arg(1000 * i + 17).arg(i % 100, 2, 10, QLatin1Char('0')));
        grid.setCell(3, row, suppliers[i % suppliers.size()]);
        grid.setCell(4, row, subjects[i % subjects.size()]);
        grid.setCell(ContractsColumn::ContractId, row, QString::number(9000 + i));
    }
    for (int r : {1, 2, 3, 7, 9})
        grid.setMark(r, kMarkTagged);
    // Already in the ZORV database: row 3 tagged too, rows 4 and 5 not, row 11 among the selected;
    // row 6 after a commit whose answer was lost.
    QHash<QString, ContractPresence::Found> found;
    for (int r : {3, 4, 5, 11})
        found.insert(grid.cell(ContractsColumn::ContractId, r), {4100 + r, 50 + r, 1000.0 * r + 17});
    logic.presence.setChecked(found);
    logic.presence.setInDoubt(grid.cell(ContractsColumn::ContractId, 6), 4120);

    FailureState failure;
    LogUpdate(logic.logGrid, QStringLiteral("ContractsGrid"), QStringLiteral("01732000014202600012"), QStringLiteral("99 000,00"),
              QStringLiteral("А1020"), failure);
    failure = {3, {}};
    LogUpdate(logic.logGrid, QStringLiteral("ContractsGrid"), QStringLiteral("01732000014202600013"), QStringLiteral("15 000,00"),
              QStringLiteral("А1044"), failure);
    logic.successCnt.count = 1;
    logic.failCnt.count = 1;
    logic.successCnt.showCount();
    logic.failCnt.showCount();
    logic.journalNote = QStringLiteral("Журнал переноса не записан (/home/user/.local/share/zorv2velmar/journal-2026.csv): Permission denied");

    window.showState();
    window.move(0, 0);
    window.show();
    window.activateWindow();
    QTest::qWaitForWindowExposed(&window);

    auto* view = window.findChild<StringGridView*>(QStringLiteral("ContractsGrid"));
    // A find that went past the end and on from the top, then three rows taken in with Shift.
    auto* find = window.findChild<ContractsFindBar*>(QStringLiteral("ContractsFind"));
    view->setCurrentCell(0, 299);
    find->open();
    find->field()->setText(QStringLiteral("бумаг"));
    find->findNext();
    view->setFocus();
    view->setCurrentCell(0, 10);
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::sendEvent(view, &shiftDown);
    QApplication::sendEvent(view, &shiftDown);
    QTest::qWait(300);
    QScreen* screen = window.screen();
    screen->grabWindow(0).save(prefix + QStringLiteral("-contracts.png"));

    window.findChild<QTabWidget*>()->setCurrentIndex(1);
    logic.logGrid.setColumnWidth(0, 160);
    window.showState();
    QTest::qWait(300);
    screen->grabWindow(0).save(prefix + QStringLiteral("-log.png"));
    return 0;
}
