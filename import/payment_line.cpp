/*
 * Reads one SPECS line through ContractReader into a PaymentLine, running each element's
 * conversion at once inside Converted, so that a failed read is kept with its value rather than
 * thrown here. Each code keeps two forms: its text for the log and the key its look-up compares.
 * The account key is built from the already converted account, so custLs must be filled before
 * custLsKey. All seventeen sum elements are read together inside one conversion, and each sum's
 * number is then converted on its own.
 */
#include "import/payment_line.h"

#include "common/conversions.h"
#include "import/contract_reader.h"

using zorvdb::CodeKey;

PaymentLine readPaymentLine(const ContractReader& line)
{
    PaymentLine v;
    v.dirrecip = Converted<LineCode>::of([&] {
        const QString code = line.text("DIRRECIP");
        return LineCode{code, intCode(code, QStringLiteral("DIRRECIP"))};
    });
    v.funclass = Converted<qint32>::of([&] { return decimalInt32(line.text("FUNCLASS"), QStringLiteral("FUNCLASS")); });
    v.purpArticle = Converted<LineCode>::of([&] {
        const QString code = line.text("PURPARTICLE");
        return LineCode{code, textCode(code)};
    });
    v.expType = Converted<LineCode>::of([&] {
        const QString code = line.text("EXPTYPE");
        return LineCode{code, intCode(code, QStringLiteral("EXPTYPE"))};
    });
    v.econClass = Converted<LineCode>::of([&] {
        const QString code = line.text("ECONCLASS");
        return LineCode{code, textCode(code)};
    });
    v.bfPurpCode = Converted<std::optional<LineCode>>::of([&]() -> std::optional<LineCode> {
        const ElementValue code = line.value("BFPURPCODE");
        if (!code)
            return std::nullopt;
        // Looked up without its dots.
        return LineCode{*code, textCode(QString(*code).remove(u'.'))};
    });
    v.custLs = Converted<ElementValue>::of([&] { return line.value("CUST_LS"); });
    v.custLsKey = Converted<CodeKey>::of([&] {
        // An account with no value gives a nullopt key instead of calling intCode.
        const ElementValue& account = v.custLs.get();
        return account ? intCode(*account, QStringLiteral("лицевой счет")) : std::nullopt;
    });
    v.sums = Converted<LineSums>::of([&] {
        // All elements are read before any is converted, so a failure in reading them is recorded
        // for the whole of sums.
        ElementValue months[12], quarters[4];
        for (int m = 0; m < 12; ++m)
            months[m] = line.value(QByteArray("M" + QByteArray::number(m + 1) + "_SUM").constData());
        for (int q = 0; q < 4; ++q)
            quarters[q] = line.value(QByteArray("Q" + QByteArray::number(q + 1) + "_SUM").constData());
        const ElementValue year = line.value("YEAR_SUM");
        LineSums sums;
        for (int m = 0; m < 12; ++m)
            sums.months[m] = Converted<double>::of([&] { return summValue(months[m], QStringLiteral("M%1_SUM").arg(m + 1)); });
        for (int q = 0; q < 4; ++q)
            sums.quarters[q] = Converted<double>::of([&] { return summValue(quarters[q], QStringLiteral("Q%1_SUM").arg(q + 1)); });
        sums.year = Converted<double>::of([&] { return summValue(year, QStringLiteral("YEAR_SUM")); });
        return sums;
    });
    return v;
}
