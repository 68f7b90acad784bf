// Both grid views in tabs, filled with a few rows, as the main window shows them.
// Usage: grids_showcase [screenshot-prefix]  (saves <prefix>-contracts.png and <prefix>-log.png)
#include "app/counter_label.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "grids/contracts_grid_view.h"
#include "grids/log_grid_view.h"
#include "import/import_log.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

namespace {

// Appends one data row and writes each text to the column with the same index. Cells past the end
// of the list stay as appendRow left them.
void addContract(GridModel& grid, const QStringList& cells)
{
    const int row = grid.appendRow();
    for (int col = 0; col < cells.size(); ++col)
        grid.setCell(col, row, cells.at(col));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    GridModel contracts(QStringLiteral("ContractsGrid"));
    GridModel log(QStringLiteral("LogGrid"));
    // Modes 1 and 2 prepare the log and contracts grids, matching the tests.
    GridUpdate(log, 1);
    GridUpdate(contracts, 2);
    addContract(contracts, {"0148300012324000011", "2024-03-12", "125000.00", "ООО \"Ромашка\"",
                            "Поставка канцелярских товаров", "9001"});
    // The long subject is there to make its row wrap onto several lines.
    addContract(contracts, {"0148300012324000012", "2024-03-15", "48 300,50", "ИП Петров А.В.",
                            "Оказание услуг по техническому обслуживанию и ремонту вычислительной техники, "
                            "оргтехники и сетевого оборудования в зданиях учреждения в течение 2024 года "
                            "согласно техническому заданию, включая замену расходных материалов, "
                            "диагностику, настройку и сопровождение программного обеспечения по р/счет "
                            "учреждения (код_работ_2024, типичный_перечень)",
                            "9002"});
    addContract(contracts, {"0148300012324000013", "2024-04-01", "7 800,00", "АО \"Водоканал\"",
                            "Холодное водоснабжение", "9003"});
    addContract(contracts, {"0148300012324000014", "2024-04-02", "310 000,00", "ООО \"СтройМастер\"",
                            "Текущий ремонт кровли", "9004"});
    // Double clicks tag rows 1 and 3, so tagged rows appear in the screenshot.
    GridDblClick(contracts, 1);
    GridDblClick(contracts, 3);

    // A default FailureState gives a success entry. Each later assignment gives a code and a
    // detail text. The last one spans three lines, so its log row grows taller.
    FailureState failure;
    LogUpdate(log, "ContractsGrid", "0148300012324000010", "99 000,00", "А1020", failure);
    failure = {7, QStringLiteral("ИНН 7701234567 КПП 770101001 р/счет 40702810900000000001 (поставщик_г_Москва)")};
    LogUpdate(log, "ContractsGrid", "0148300012324000009", "15 000,00", "А1044", failure);
    failure = {15, QStringLiteral("244")};
    LogUpdate(log, "ContractsGrid", "0148300012324000008", "3 200,00", "А1051", failure);
    failure = {100, QStringLiteral("violation of FOREIGN KEY constraint \"FK_AGR_BUDG\" on table \"AGREEMENTS\"\n"
                                   "Foreign key reference target does not exist\n"
                                   "At trigger 'PAYMENTSCHEDULE_BI'")};
    LogUpdate(log, "ContractsGrid", "0148300012324000007", "61 480,00", "А1003", failure);
    // The counters are given their numbers directly; they are not counted from the log entries
    // above.
    ImportCounter success{2};
    ImportCounter failed{3};
    success.showCount();
    failed.showCount();

    QTabWidget tabs;
    // The main window's font: the classic UI font, else a metric-compatible sans.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPixelSize(11);
    tabs.setFont(font);
    // Both views are placed 48 pixels down. On the log tab this leaves room for the two counter
    // rows at y 8 and 26.
    tabs.resize(992, 641);

    auto* contractsTab = new QWidget;
    auto* contractsView = new ContractsGridView(contracts, contractsTab);
    contractsView->setGeometry(0, 48, 983, 564);
    // setCurrentCell takes the column first, so row 2 is drawn as the current row.
    contractsView->setCurrentCell(0, 2);
    tabs.addTab(contractsTab, QStringLiteral("Контракты [ВЕЛМАР -> ЗОРВ]"));

    auto* logTab = new QWidget;
    (new QLabel(QStringLiteral("Перенесено успешно:"), logTab))->move(8, 8);
    (new CounterLabel(success, CounterLabel::Kind::Success, logTab))->move(122, 8);
    (new QLabel(QStringLiteral("Ошибки:"), logTab))->move(8, 26);
    (new CounterLabel(failed, CounterLabel::Kind::Fail, logTab))->move(54, 26);
    auto* logView = new LogGridView(log, logTab);
    logView->setGeometry(0, 48, 983, 564);
    logView->setCurrentCell(3, 2);
    tabs.addTab(logTab, QStringLiteral("Журнал импорта"));

    tabs.show();
    // With no prefix argument the window simply runs until closed.
    if (argc < 2)
        return app.exec();

    const QString prefix = QString::fromLocal8Bit(argv[1]);
    // After 200 ms it grabs the contracts tab and switches to the log tab. processEvents lets that
    // tab paint before the second grab, and then the app quits. Capturing by reference works
    // because app.exec() keeps main's locals alive until quit.
    QTimer::singleShot(200, [&] {
        tabs.grab().save(prefix + QStringLiteral("-contracts.png"));
        tabs.setCurrentIndex(1);
        QApplication::processEvents();
        tabs.grab().save(prefix + QStringLiteral("-log.png"));
        app.quit();
    });
    return app.exec();
}
