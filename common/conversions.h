#pragma once

#include <QString>

#include <optional>

// Conversions of the contract document's values into what the ZORV database stores. Every
// value that cannot be read as required is an AppError naming the value; nothing is guessed.
// Below the web and the database layers alike: both read and write these values.

// An element value of the contract document: its text, or nullopt when the element is empty.
using ElementValue = std::optional<QString>;

// The decimal separator of the program's sums.
inline constexpr QChar kDecimalSeparator{u','};

// A decimal integer: an optional sign and digits, nothing else. `what` names the value in the
// error text.
qint32 decimalInt32(const QString& text, const QString& what = QString());
qint64 decimalInt64(const QString& text, const QString& what = QString());

// "2026-03-15" -> 20260315: year, month and day joined by hyphens, month and day of one or two
// digits ("2026-3-5" -> 20260305); any other text has every '-' removed. The result is read as a
// decimal integer, which must be the YYYYMMDD of a day that exists: "2026-02-30", "0000-00-00"
// and "9999-99-99" are no dates.
int get_zorv_date(const ElementValue& sDate, const QString& what = QString());

// Every ',' and then every '.' replaced by the decimal separator.
QString StrSummVal(const ElementValue& Value, const QString& what = QString());

// The sum conversion: StrSummVal, then the text read as a decimal number with that separator.
// "1234.56" and "1234,56" give 1234.56; "1,234.56" is no number. A sum is readable only within
// what a money column holds, |x| < 10^13 ("1e308", "-1e20" are no sums).
double summValue(const ElementValue& value, const QString& what = QString());

// The procurement-method code as PROTOCOLSALETYPE: matched without regard to case, untrimmed;
// 99 for anything else.
int get_ib_loc_mod(const QString& Value);

// A code of the document as a look-up asks the ZORV database for it: nullopt for one with a
// character that WIN1251 cannot hold, which no row holds, so that it is found nowhere and asked
// nowhere.
std::optional<QString> textCode(const QString& code);
// An integer code likewise; one that WIN1251 can hold but that is no decimal integer is an
// AppError naming `what`.
std::optional<qint32> intCode(const QString& code, const QString& what);
