#!/usr/bin/env python3
"""Reads a file back as a spreadsheet would and prints its cells as JSON: a list of rows, each
a list of [kind, value] with kind "formula", "number", "date" or "text".

  spreadsheet_cells.py xlsx FILE        an Excel workbook, read by openpyxl; also prints the
                                        frozen cell and the column widths
  spreadsheet_cells.py csv FILE         a ';'-separated UTF-8 file, as Calc opens it in a
                                        Russian locale (and Excel would take its formulas)
  spreadsheet_cells.py tsv FILE         tab-separated text, as a sheet takes a paste

For text files the rules are those of the spreadsheets (checked once against LibreOffice
Calc's own CSV import): a quoted field is read as an unquoted one; a field that begins with
'=' is a formula in Calc, one that begins with '+', '-' or '@' (after any tabs, CRs or blanks,
which Excel passes over) and is no plain number is a formula in Excel; a plain number with ','
as the decimal separator is a number, kept to the 15 significant digits a sheet holds; anything
else, a leading apostrophe included, is text as it stands.
"""
import csv
import io
import json
import re
import sys

NUMBER = re.compile(r"^[+-]?[0-9]+(,[0-9]+)?([eE][+-]?[0-9]+)?$")


def text_cell(field):
    if field.startswith("="):
        return ["formula", field]
    if NUMBER.match(field):
        return ["number", float(field.replace(",", "."))]
    stripped = field.lstrip("\t\r ")
    if stripped[:1] in ("=", "+", "-", "@"):
        return ["formula", field]
    return ["text", field]


def read_text(path, delimiter):
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(io.StringIO(f.read()), delimiter=delimiter, quotechar='"'))
    return {"rows": [[text_cell(v) for v in row] for row in rows]}


def read_xlsx(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    sheet = book.active
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for c in row:
            if c.data_type == "f":
                cells.append(["formula", str(c.value)])
            elif c.is_date:
                cells.append(["date", c.value.isoformat()])
            elif c.data_type == "n" and c.value is not None:
                cells.append(["number", c.value])
            else:
                cells.append(["text", "" if c.value is None else str(c.value)])
        rows.append(cells)
    widths = [sheet.column_dimensions[chr(ord("A") + i)].width for i in range(sheet.max_column)]
    return {"rows": rows, "frozen": sheet.freeze_panes, "widths": widths}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "xlsx":
        out = read_xlsx(path)
    else:
        out = read_text(path, ";" if kind == "csv" else "\t")
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
