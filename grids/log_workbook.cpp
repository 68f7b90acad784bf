#include "grids/log_workbook.h"

#include "grids/grid_columns.h"
#include "grids/row_marks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <optional>

namespace {

// The most a cell of a workbook can hold.
constexpr int kMaxCellText = 32767;
// Column widths in characters: long outcome texts are cut on screen, whole in the cell.
constexpr double kMinWidth = 8;
constexpr double kMaxWidth = 80;

std::optional<double> sumValue(const QString& text)
{
    static const QRegularExpression plainDecimal(QStringLiteral("^-?[0-9]{1,15}([.,][0-9]+)?$"));
    if (!plainDecimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(QString(text).replace(u',', u'.'), &ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString errorText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// A file name as the library's C file calls take it: UTF-8, but on Windows, where a MinGW build
// of the library opens files with the ANSI calls, in the system's code page (1251 on a Russian
// desktop). A name that code page cannot hold fails to open, and is reported so.
QByteArray libraryFileName(const QString& name)
{
#ifdef Q_OS_WIN
    return name.toLocal8Bit();
#else
    return name.toUtf8();
#endif
}

}  // namespace

QString writeWorkbook(const QString& path, const QString& sheetName, const QList<SheetColumn>& columns,
                      const QList<QStringList>& rows)
{
    // Written beside the target and put in its place when whole: a failed save leaves the file
    // that was there.
    const QFileInfo target(path);
    const QString partial = target.dir().filePath(QStringLiteral(".~") + target.fileName());
    // The library keeps its parts in temporary files until it packs them; by default in a place
    // a user may not write to on Windows.
    const QByteArray tmpdir = libraryFileName(QDir::toNativeSeparators(QDir::tempPath()));
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* book = workbook_new_opt(libraryFileName(partial).constData(), &options);
    if (!book)
        return QStringLiteral("не удалось создать файл");
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    lxw_format* titleFormat = workbook_add_format(book);
    format_set_bold(titleFormat);
    lxw_format* sumFormat = workbook_add_format(book);
    format_set_num_format(sumFormat, "#,##0.00");

    lxw_error error = LXW_NO_ERROR;
    auto keep = [&error](lxw_error e) {
        if (error == LXW_NO_ERROR)
            error = e;
    };
    QList<double> widths(columns.size(), kMinWidth);
    auto widen = [&](int col, const QString& text) {
        widths[col] = std::clamp(double(text.size()) + 2, widths[col], kMaxWidth);
    };
    for (int col = 0; col < columns.size(); ++col) {
        keep(worksheet_write_string(sheet, 0, lxw_col_t(col), columns[col].title.toUtf8().constData(), titleFormat));
        widen(col, columns[col].title);
    }
    for (int r = 0; r < rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int col = 0; col < columns.size() && col < rows[r].size(); ++col) {
            const QString& text = rows[r][col];
            if (text.isEmpty())
                continue;
            const std::optional<double> sum =
                columns[col].kind == SheetCellKind::Sum ? sumValue(text) : std::nullopt;
            if (sum) {
                keep(worksheet_write_number(sheet, row, lxw_col_t(col), *sum, sumFormat));
                widen(col, QLocale(QLocale::Russian).toString(*sum, 'f', 2) + u' ');
            } else {
                // A string cell: the text is never read as a formula or a number.
                keep(worksheet_write_string(sheet, row, lxw_col_t(col), text.left(kMaxCellText).toUtf8().constData(),
                                            nullptr));
                widen(col, text);
            }
        }
    }
    for (int col = 0; col < columns.size(); ++col)
        keep(worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), widths[col], nullptr));
    worksheet_freeze_panes(sheet, 1, 0);
    if (!columns.isEmpty())
        keep(worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows.size()), lxw_col_t(columns.size() - 1)));

    const lxw_error closed = workbook_close(book);  // frees the workbook whatever it returns
    keep(closed);
    if (error != LXW_NO_ERROR) {
        QFile::remove(partial);
        return errorText(error);
    }
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        return QStringLiteral("не удалось заменить файл");
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return QStringLiteral("не удалось записать файл");
    }
    return {};
}

QString writeLogWorkbook(const QString& path, const GridModel& log)
{
    const QList<SheetColumn> columns{{QStringLiteral("Номер документа")},
                                     {QStringLiteral("Сумма"), SheetCellKind::Sum},
                                     {QStringLiteral("Контрагент")},
                                     {QStringLiteral("Результат импорта")},
                                     {QStringLiteral("Успешно")}};
    QList<QStringList> rows;
    for (int row = 1; row <= log.dataRowCount(); ++row)
        rows.append({log.cell(LogColumn::Number, row), log.cell(LogColumn::Sum, row),
                     log.cell(LogColumn::Counterparty, row), log.cell(LogColumn::Outcome, row),
                     log.mark(row) == kMarkLogSuccess ? QStringLiteral("да") : QStringLiteral("нет")});
    return writeWorkbook(path, QStringLiteral("Журнал импорта"), columns, rows);
}
