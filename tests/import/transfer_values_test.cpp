/*
 * Checks the exact values a successful transfer writes into AGREEMENTS and PAYMENTSCHEDULE, using
 * the fixture's contract builder, load and transfer. Each test edits fields of built contracts,
 * loads them, runs one transfer and asserts that every contract passed before reading any row
 * back. WrittenRow fetches the named columns of the one row matching a where clause, and each
 * expectation reads a column by name. Dates come back as yyyymmdd integers and sums as doubles.
 * IDs and inner numbers depend on the order in which the run draws them, so an expected ID holds
 * only for the contracts and lines loaded before it.
 */
#include "transfer_fixture.h"

using contractxml::contract;

namespace {

// Columns of the written rows, by name.
class WrittenRow {
public:
    // Builds one select of the given columns. A count other than one is reported against the where
    // clause but does not stop the test: with no row values_ stays empty, and with several the
    // first is kept.
    WrittenRow(const fbtest::FreshDatabase& db, const QString& table, const QString& where, const QStringList& cols)
        : cols_(cols)
    {
        const auto rows = db.rows(QStringLiteral("select %1 from %2 where %3").arg(cols.join(u','), table, where));
        EXPECT_EQ(rows.size(), 1) << where.toStdString();
        if (!rows.isEmpty())
            values_ = rows.first();
    }
    // Finds the column by its position in cols_, which is also its position in the select. An
    // unknown name, or a row that was never found, gives a default Value instead of indexing past
    // values_.
    zorvdb::Value operator[](const char* col) const
    {
        const int i = int(cols_.indexOf(QString::fromLatin1(col)));
        return i >= 0 && i < values_.size() ? values_[i] : zorvdb::Value();
    }

private:
    // The requested names, kept in the order they were selected so that indexOf lines up with
    // values_.
    QStringList cols_;
    // Empty when the query matched no row.
    QList<zorvdb::Value> values_;
};

// Every AGREEMENTS column the agreement tests read, split from one comma-separated list. The names
// are pasted into the select as they stand, so they must match the table's.
const QStringList kAgreementColumns = QStringLiteral(
    "ID,SUMMA,DOCNUMBER,AGREEMENTDATE,AGREEMENTBEGINDATE,AGREEMENTENDDATE,EXECUTER_REF,CLIENT_REF,EXECUTERACCREF,"
    "CLIENT_INN,EXECUTER_INN,CLIENT_INN20,EXECUTER_INN20,CLIENT_NAME,EXECUTER_NAME,FACIALACC_CLS,AGREEMENTTYPE,"
    "ACCEPTED,INNERNUMBER,AGREEMENTSUMMA,PROGINDEX,DOCSTATEREF,PURPORTDOC,PROTOCOLSALETYPE,PROTOCOLREASON,BUDGETREF,"
    "REESTRRECORDNUMBER,REGISTRYTYPECODE,RNDATE").split(u',');

TEST_F(TransferTest, AgreementValuesAsWritten)
{
    // A: registered, reason found, sum with a comma. B: supplier without KPP, nothing registered,
    // no reason. C: a reason the database does not hold, customer INN with a leading zero.
    auto a = contract(QStringLiteral("A"), 0);
    // The comma is read as the decimal separator, so SUMMA and AGREEMENTSUMMA both come back as
    // 1234.50.
    a.fields[QStringLiteral("DOC_SUMM")] = QStringLiteral("1234,50");
    // With a registry number present, REG_DATE is read into RNDATE and REGISTRYTYPECODE is written
    // as "02". B has no number and gets nulls in all three.
    a.fields[QStringLiteral("REGISRT_NUMB")] = QStringLiteral("0373200000126000001");
    a.fields[QStringLiteral("REG_DATE")] = QStringLiteral("2026-03-20");
    a.fields[QStringLiteral("LOCMOD")] = QStringLiteral("oku44");
    auto b = contract(QStringLiteral("B"), 0);
    // A twelve-digit INN with no KPP. The supplier is still found (EXECUTER_REF 3), the INN is
    // kept whole and EXECUTER_INN20 stays null.
    b.fields[QStringLiteral("SUPP_INN")] = QStringLiteral("771234567890");
    b.fields[QStringLiteral("SUPP_KPP")] = QString();
    b.fields[QStringLiteral("SUPP_ACC")] = QStringLiteral("40802810500000000003");
    b.fields[QStringLiteral("SUPP_NAME")] = QStringLiteral("ИП Петров Иван Сергеевич");
    b.fields[QStringLiteral("EXCOREASON")] = QString();
    b.fields[QStringLiteral("REG_DATE")] = QStringLiteral("2026-99-99");  // not read without a number
    auto c = contract(QStringLiteral("C"), 0);
    // A reason absent from PROTOCOLREASON leaves the column null while the contract still
    // succeeds. C's PROTOCOLSALETYPE comes out 3, where A's is 11.
    c.fields[QStringLiteral("EXCOREASON")] = QStringLiteral("7");
    // The leading zero is not kept: CLIENT_INN reads back as 770123456.
    c.fields[QStringLiteral("CUST_INN")] = QStringLiteral("0770123456");
    c.fields[QStringLiteral("CUST_ACC")] = QStringLiteral("20309");
    // C's customer must exist for its look-up to succeed: an organization with this INN and KPP,
    // and facial account 20309 owned by it.
    fresh.exec(QStringLiteral("insert into organizations (id, inn, INN20) values (9, '0770123456', '770101001')"));
    fresh.exec(QStringLiteral("insert into facialacc_cls (ID, org_ref) values (20309, 9)"));
    // Would match an empty point if the empty reason were looked up.
    fresh.exec(QStringLiteral("insert into PROTOCOLREASON (ID, NAME) values (9, 'ст. 93 ч. 1 п.  №44-ФЗ от 05.04.2013г.')"));
    load({a, b, c});

    transfer();
    // Every contract must succeed before any value is checked. On failure the log's texts are
    // printed.
    ASSERT_EQ(logMarks(), QStringLiteral("000")) << outcomes().join(u'\n').toStdString();

    const WrittenRow ra(fresh, QStringLiteral("AGREEMENTS"), QStringLiteral("DOCNUMBER = 'К-A'"), kAgreementColumns);
    // A is transferred first, so it takes the first agreement ID and inner number the run draws.
    EXPECT_EQ(ra["ID"].toInt64(), 1001);
    EXPECT_EQ(ra["INNERNUMBER"].toInt64(), 501);
    EXPECT_DOUBLE_EQ(ra["SUMMA"].toDouble(), 1234.50);
    EXPECT_DOUBLE_EQ(ra["AGREEMENTSUMMA"].toDouble(), 1234.50);
    // Dates are compared as yyyymmdd integers.
    EXPECT_EQ(ra["AGREEMENTDATE"].toInt64(), 20260315);
    EXPECT_EQ(ra["AGREEMENTBEGINDATE"].toInt64(), 20260316);
    EXPECT_EQ(ra["AGREEMENTENDDATE"].toInt64(), 20261231);
    EXPECT_EQ(ra["EXECUTER_REF"].toInt64(), 2);
    EXPECT_EQ(ra["EXECUTERACCREF"].toInt64(), 11);
    EXPECT_EQ(ra["CLIENT_REF"].toInt64(), 1);
    EXPECT_EQ(ra["FACIALACC_CLS"].toInt64(), 20301);
    EXPECT_EQ(ra["EXECUTER_INN"].toInt64(), 7712345678);
    EXPECT_EQ(ra["CLIENT_INN20"].toString(), QStringLiteral("770101001"));
    EXPECT_EQ(ra["EXECUTER_INN20"].toString(), QStringLiteral("771201001"));
    EXPECT_EQ(ra["CLIENT_NAME"].toString(), QStringLiteral("ГБУ «Городская поликлиника № 1»"));
    EXPECT_EQ(ra["EXECUTER_NAME"].toString(), QStringLiteral("ООО «Альфа-Снаб»"));
    EXPECT_EQ(ra["PURPORTDOC"].toString(), QStringLiteral("Поставка перчаток медицинских"));
    EXPECT_EQ(ra["AGREEMENTTYPE"].toInt64(), 0);
    EXPECT_EQ(ra["ACCEPTED"].toInt64(), 1);
    EXPECT_EQ(ra["PROGINDEX"].toInt64(), 314);
    EXPECT_EQ(ra["DOCSTATEREF"].toInt64(), 250401);
    EXPECT_EQ(ra["PROTOCOLSALETYPE"].toInt64(), 11);
    EXPECT_EQ(ra["PROTOCOLREASON"].toInt64(), 1);
    EXPECT_EQ(ra["BUDGETREF"].toInt64(), 1);
    EXPECT_EQ(ra["REESTRRECORDNUMBER"].toString(), QStringLiteral("0373200000126000001"));
    EXPECT_EQ(ra["REGISTRYTYPECODE"].toString(), QStringLiteral("02"));
    EXPECT_EQ(ra["RNDATE"].toInt64(), 20260320);

    const WrittenRow rb(fresh, QStringLiteral("AGREEMENTS"), QStringLiteral("DOCNUMBER = 'К-B'"), kAgreementColumns);
    EXPECT_EQ(rb["EXECUTER_REF"].toInt64(), 3);
    EXPECT_EQ(rb["EXECUTER_INN"].toString(), QStringLiteral("771234567890"));
    EXPECT_TRUE(rb["EXECUTER_INN20"].isNull());
    EXPECT_TRUE(rb["PROTOCOLREASON"].isNull());
    EXPECT_TRUE(rb["REESTRRECORDNUMBER"].isNull());
    EXPECT_TRUE(rb["REGISTRYTYPECODE"].isNull());
    EXPECT_TRUE(rb["RNDATE"].isNull());
    // B keeps the builder's default sum.
    EXPECT_DOUBLE_EQ(rb["SUMMA"].toDouble(), 1234.56);

    const WrittenRow rc(fresh, QStringLiteral("AGREEMENTS"), QStringLiteral("DOCNUMBER = 'К-C'"), kAgreementColumns);
    EXPECT_TRUE(rc["PROTOCOLREASON"].isNull());
    EXPECT_EQ(rc["CLIENT_INN"].toString(), QStringLiteral("770123456"));
    EXPECT_EQ(rc["PROTOCOLSALETYPE"].toInt64(), 3);
    EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 0);  // no lines: the agreement alone
}

TEST_F(TransferTest, DatesWithoutLeadingZerosAreTheDaysTheyName)
{
    // Each case drops the zero padding from one date and names the column that date is written to.
    struct Case {
        const char* field;
        const char* text;
        const char* column;
    };
    const Case cases[] = {
        {"DOC_DATE", "2026-3-5", "AGREEMENTDATE"},
        {"DATE_FROM", "2026-03-5", "AGREEMENTBEGINDATE"},
        {"DATE_TO", "2026-3-05", "AGREEMENTENDDATE"},
        {"REG_DATE", "2026-3-5", "RNDATE"},
    };
    std::vector<contractxml::Contract> contracts;
    for (const Case& c : cases) {
        // The contract's ID is the field name, so its DOCNUMBER becomes "К-" plus that name, which
        // the check below selects on.
        auto k = contract(QString::fromLatin1(c.field), 1);
        // A registry number makes REG_DATE read. The padded REG_DATE set here is then overwritten
        // by the next assignment, but only in the REG_DATE case.
        k.fields[QStringLiteral("REGISRT_NUMB")] = QStringLiteral("0373200000126000001");
        k.fields[QStringLiteral("REG_DATE")] = QStringLiteral("2026-03-20");
        k.fields[QString::fromLatin1(c.field)] = QString::fromLatin1(c.text);
        contracts.push_back(k);
    }
    load(contracts);

    transfer();
    ASSERT_EQ(logMarks(), QStringLiteral("0000")) << outcomes().join(u'\n').toStdString();
    for (const Case& c : cases) {
        const WrittenRow row(fresh, QStringLiteral("AGREEMENTS"), QStringLiteral("DOCNUMBER = 'К-%1'").arg(c.field),
                             kAgreementColumns);
        // Every case must give the same day as its padded form, 20260305.
        EXPECT_EQ(row[c.column].toInt64(), 20260305) << c.field;
    }
}

TEST_F(TransferTest, PaymentScheduleValuesAsWritten)
{
    // Two lines. The first gets a different sum in every month and quarter, so a column mix-up
    // shows. The second changes each classifier it looks up.
    auto k = contract(QStringLiteral("A"), 2);
    auto& first = k.lines[0];
    for (int m = 1; m <= 12; ++m)
        first[QStringLiteral("M%1_SUM").arg(m)] = QStringLiteral("%1.25").arg(m);
    for (int q = 1; q <= 4; ++q)
        first[QStringLiteral("Q%1_SUM").arg(q)] = QStringLiteral("%1,5").arg(q * 10);
    first[QStringLiteral("YEAR_SUM")] = QStringLiteral("999,99");  // not the months' total: written as it is
    auto& second = k.lines[1];
    second[QStringLiteral("PURPARTICLE")] = QStringLiteral("9999999999");  // unknown: the "0000000000" row
    second[QStringLiteral("BFPURPCODE")] = QString();
    second[QStringLiteral("CUST_LS")] = QStringLiteral("20302");
    second[QStringLiteral("DIRRECIP")] = QStringLiteral("802");
    second[QStringLiteral("EXPTYPE")] = QStringLiteral("851");
    second[QStringLiteral("ECONCLASS")] = QStringLiteral("310");
    load({k});

    transfer();
    ASSERT_EQ(outcomes(), QStringList{QStringLiteral("Импорт завершен успешно")});

    // The order of this list only has to agree with the select that WrittenRow builds from it.
    QStringList cols = QStringLiteral("ID,KFSR,KESR,KVSR,KCSR,KVR,FACT,FACIALACC_CLS,INNERPROMISENUM,AGREEMENTREF,"
                                      "BUDGETREF,PROGINDEX,BUHOPERATIONCLS,SUBSIDYCLS,LASTADJUSTMENT,SUMMA,SUMMADELTA,"
                                      "SUMMAYEAR2,SUMMAYEAR4DELTA,SUMMAOTHERYEARSDELTA").split(u',');
    for (int m = 1; m <= 12; ++m)
        cols << QStringLiteral("MONTH%1").arg(m, 2, 10, QLatin1Char('0'))
             << QStringLiteral("MONTH%1DELTA").arg(m, 2, 10, QLatin1Char('0'));
    for (int q = 1; q <= 4; ++q)
        cols << QStringLiteral("QUARTER%1").arg(q) << QStringLiteral("QUARTER%1DELTA").arg(q);

    // The agreement drew ID 1001, and the two lines take 1002 and 1003 from the same sequence.
    const WrittenRow l1(fresh, QStringLiteral("PAYMENTSCHEDULE"), QStringLiteral("ID = 1002"), cols);
    EXPECT_EQ(l1["KFSR"].toInt64(), 901);
    EXPECT_EQ(l1["KVSR"].toInt64(), 1);
    EXPECT_EQ(l1["KCSR"].toInt64(), 2);
    EXPECT_EQ(l1["KVR"].toInt64(), 1);
    EXPECT_EQ(l1["KESR"].toInt64(), 3);
    EXPECT_EQ(l1["FACT"].toInt64(), 1);  // 1.2.3 found as 123
    EXPECT_EQ(l1["FACIALACC_CLS"].toInt64(), 20301);
    EXPECT_EQ(l1["INNERPROMISENUM"].toInt64(), 701);
    EXPECT_EQ(l1["AGREEMENTREF"].toInt64(), 1001);
    EXPECT_EQ(l1["BUDGETREF"].toInt64(), 1);
    EXPECT_EQ(l1["PROGINDEX"].toInt64(), 304);
    EXPECT_EQ(l1["BUHOPERATIONCLS"].toInt64(), 99999);
    EXPECT_TRUE(l1["SUBSIDYCLS"].isNull());
    EXPECT_EQ(l1["LASTADJUSTMENT"].toInt64(), 1);
    EXPECT_DOUBLE_EQ(l1["SUMMA"].toDouble(), 999.99);
    // Each delta equals its value, here and for every month and quarter below.
    EXPECT_DOUBLE_EQ(l1["SUMMADELTA"].toDouble(), 999.99);
    EXPECT_DOUBLE_EQ(l1["SUMMAYEAR2"].toDouble(), 0.0);
    // A year sum the contract does not give is written as zero, not left null.
    EXPECT_FALSE(l1["SUMMAYEAR2"].isNull());
    EXPECT_DOUBLE_EQ(l1["SUMMAYEAR4DELTA"].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(l1["SUMMAOTHERYEARSDELTA"].toDouble(), 0.0);
    for (int m = 1; m <= 12; ++m) {
        // Builds the same padded name the list above used. An unpadded name would miss and read a
        // default Value.
        const QByteArray name = "MONTH" + QByteArray::number(m).rightJustified(2, '0');
        EXPECT_DOUBLE_EQ(l1[name.constData()].toDouble(), m + 0.25) << name.constData();
        EXPECT_DOUBLE_EQ(l1[(name + "DELTA").constData()].toDouble(), m + 0.25) << name.constData();
    }
    for (int q = 1; q <= 4; ++q) {
        const QByteArray name = "QUARTER" + QByteArray::number(q);
        EXPECT_DOUBLE_EQ(l1[name.constData()].toDouble(), q * 10 + 0.5);
        EXPECT_DOUBLE_EQ(l1[(name + "DELTA").constData()].toDouble(), q * 10 + 0.5);
    }

    // The second line's changed codes each resolve to other stored keys, and its empty BFPURPCODE
    // leaves FACT null.
    const WrittenRow l2(fresh, QStringLiteral("PAYMENTSCHEDULE"), QStringLiteral("ID = 1003"), cols);
    EXPECT_EQ(l2["KCSR"].toInt64(), 1);
    EXPECT_TRUE(l2["FACT"].isNull());
    EXPECT_EQ(l2["FACIALACC_CLS"].toInt64(), 20302);
    EXPECT_EQ(l2["KVSR"].toInt64(), 2);
    EXPECT_EQ(l2["KVR"].toInt64(), 3);
    EXPECT_EQ(l2["KESR"].toInt64(), 4);
    // Inner promise numbers follow line order: 701, then 702.
    EXPECT_EQ(l2["INNERPROMISENUM"].toInt64(), 702);
    EXPECT_EQ(l2["AGREEMENTREF"].toInt64(), 1001);
}

}  // namespace
