/*
 * Turns a contract's failure code and detail into the outcome text of its import-log entry,
 * appends that entry to the log grid, and sets a counter's caption from its count. LogUpdate takes
 * the code and detail from the FailureState and asks outcomeText for the text only for a success
 * or for an entry reported by "ContractsGrid". Codes 100, kOwnFailureCode and those with no case
 * of their own all depend on the detail for their meaning, since their fixed text is at most a
 * prefix.
 */
#include "import/import_log.h"

#include "grids/grid_columns.h"
#include "grids/row_marks.h"

namespace {

const QChar kQuote = u'"';

}  // namespace

QString outcomeText(int code, const QString& detail)
{
    // Codes 7, 8, 10 and 11 append the detail straight after the fixed text, while 15, 16 and 17
    // wrap it in quotes: code 15 with detail X gives the fixed text followed by "X". Codes 1, 2,
    // 6, 14 and 19 fall to the default branch like any unknown code.
    switch (code) {
    case 0:
        return QStringLiteral("Импорт завершен успешно");
    case 3:
        return QStringLiteral("Не указана дата окончания договора");
    case 4:
        return QStringLiteral("Не определена организация-поставщик: не задан ИНН");
    case 5:
        return QStringLiteral("Не определена организация-поставщик: не задан расчетный счет");
    case 7:
        return QStringLiteral("Не определена организация-поставщик: не найден контрагент с ") + detail;
    case 8:
        return QStringLiteral("Не определена организация-поставщик: найдено несколько контрагентов с ") + detail;
    case 9:
        return QStringLiteral("Не определена организация-заказчик: не задан ИНН");
    case 10:
        return QStringLiteral("Не определена организация-заказчик: не найден контрагент с ") + detail;
    case 11:
        return QStringLiteral("Не определена организация-заказчик: найдено несколько контрагентов с ") + detail;
    case 12:
        return QStringLiteral("Не определен вид бюджета");
    case 13:
        // Only a closing quote: the users have always seen it this way.
        return QStringLiteral("Не определен код главы (КВСР) ") + detail + kQuote;
    case 15:
        return QStringLiteral("Не определен код вида расходов (КВР) ") + kQuote + detail + kQuote;
    case 16:
        return QStringLiteral("Не определен код КОСГУ ") + kQuote + detail + kQuote;
    case 17:
        return QStringLiteral("Не определен код мероприятия ") + kQuote + detail + kQuote;
    case 18:
        return QStringLiteral("Не указана дата публикации(регистрации) договора");
    case 20:
        return QStringLiteral("Не определена организация-заказчик: не задан лицевой счет");
    case 21:
        return QStringLiteral(
            "Лицевой счет организации-заказчика не определен, т.к. не задан ПБЕ для спецификации контракта");
    case 22:
        return QStringLiteral("Лицевой счет ") + detail + QStringLiteral(" организации-заказчика не определен");
    // The detail of this code already holds the whole message, as recordFailure and recordStop
    // compose it, so nothing is added in front.
    case kOwnFailureCode:
        return detail;
    default:
        // 100 (a failed insert) and every code without a text of its own.
        return QStringLiteral("Ошибка на сервере: ") + detail;
    }
}

void LogUpdate(GridModel& log, const QString& senderName, const QString& value1, const QString& value2,
               const QString& value3, const FailureState& failure)
{
    // A code of 0 decides both the row's mark and, through the condition below, whether the
    // outcome cell gets any text.
    const bool success = failure.code == 0;
    // appendRow gives a clean row, so columns beyond the four are empty too.
    const int row = log.appendRow(success ? kMarkLogSuccess : kMarkLogFailure);
    log.setCell(LogColumn::Number, row, value1);
    log.setCell(LogColumn::Sum, row, value2);
    log.setCell(LogColumn::Counterparty, row, value3);
    QString outcome;
    // A failure reported for any other grid leaves the outcome cell as an empty string; a success
    // always gets its text, whatever the sender.
    if (success || senderName == QLatin1String("ContractsGrid"))
        outcome = outcomeText(failure.code, failure.detail);
    log.setCell(LogColumn::Outcome, row, outcome);
}

void ImportCounter::showCount()
{
    // The caption is rebuilt from scratch on each call, so a count of 5 gives "5 шт." and the
    // initial "--" is gone after the first call.
    caption = QString::number(count) + QStringLiteral(" шт.");
}
