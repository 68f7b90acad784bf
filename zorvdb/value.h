#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

namespace zorvdb {

// One parameter or field value: SQL NULL, a 64-bit integer, a double or a text.
class Value {
public:
    enum class Kind { Null, Int, Double, Text };

    Value() = default;  // null
    static Value null() { return Value(); }
    Value(qint64 v) : v_(v) {}
    Value(int v) : v_(qint64(v)) {}
    Value(double v) : v_(v) {}
    Value(const QString& v) : v_(v) {}

    Kind kind() const { return Kind(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Null reads as 0 / 0.0 / "". A double is rounded to the nearest integer (identifiers held
    // in dialect-1 NUMERIC columns arrive as doubles with an integral value); a text must hold
    // a decimal number. Anything else is a DbError.
    qint64 toInt64() const;
    double toDouble() const;
    // Integers in decimal; doubles in their shortest exact form, without an exponent.
    QString toString() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, qint64, double, QString> v_;
};

}  // namespace zorvdb
