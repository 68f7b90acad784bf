#include "transfer_fixture.h"

#include <optional>

using contractxml::contract;

namespace {

const QString kSuccess = QStringLiteral("Импорт завершен успешно");

TEST_F(TransferTest, NoTaggedRowOnlyWarns)
{
    load({contract(QStringLiteral("1"))}, {false});
    logGrid.appendRow();
    logGrid.setCell(3, 1, QStringLiteral("прежняя запись"));
    transfer();
    ASSERT_EQ(boxes.messages(), QStringList{QStringLiteral("Нет отмеченных записей")});
    EXPECT_EQ(boxes.shown.first().icon, ModalBoxes::Icon::Warning);
    EXPECT_FALSE(dm.ZORVDatabase.connected());
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral("прежняя запись")});
    EXPECT_EQ(successCnt.caption, QStringLiteral("--"));
    EXPECT_EQ(controls.page, MainControls::ContractsTab);
}

TEST_F(TransferTest, UnknownSupplierFailsOnlyItsContract)
{
    auto second = contract(QStringLiteral("B"));
    second.fields[QStringLiteral("SUPP_ACC")] = QStringLiteral("40702810400000000099");
    load({contract(QStringLiteral("untagged")), contract(QStringLiteral("A"), 2), second,
          contract(QStringLiteral("C"))},
         {false, true, true, true});
    // A previous run's entries are replaced.
    for (int i = 0; i < 5; ++i)
        logGrid.appendRow();

    transfer();

    EXPECT_TRUE(boxes.shown.isEmpty());
    const auto written = fresh.rows(QStringLiteral("select DOCNUMBER from AGREEMENTS order by ID"));
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0][0].toString(), QStringLiteral("К-A"));
    EXPECT_EQ(written[1][0].toString(), QStringLiteral("К-C"));
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS where DOCNUMBER = 'К-B'")), 0);
    EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 3);
    EXPECT_EQ(outcomes(), (QStringList{kSuccess,
                                       QStringLiteral("Не определена организация-поставщик: не найден контрагент с "
                                                      "ИНН 7712345678 КПП 771201001 р/счет 40702810400000000099"),
                                       kSuccess}));
    EXPECT_EQ(logMarks(), QStringLiteral("010"));
    EXPECT_EQ(logGrid.cell(0, 2), QStringLiteral("К-B"));
    EXPECT_EQ(logGrid.cell(1, 2), QStringLiteral("1234.56"));
    EXPECT_EQ(logGrid.cell(2, 2), QStringLiteral("Альфа-Снаб"));
    EXPECT_EQ(successCnt.caption, QStringLiteral("2 шт."));
    EXPECT_EQ(failCnt.caption, QStringLiteral("1 шт."));
    EXPECT_EQ(gridIds(), (QStringList{QStringLiteral("untagged"), QStringLiteral("B")}));
    EXPECT_EQ(gridMarks(), QStringLiteral("00"));
    EXPECT_EQ(controls.page, MainControls::LogTab);
    EXPECT_EQ(dm.ZORVDatabase.databaseName(), QStringLiteral("localhost:") + aliasFor(kYear));
}

// Each case changes one contract so that it fails with one code; nothing of it may remain.
TEST_F(TransferTest, EveryFailureCodeLeavesNothingAndLogsItsText)
{
    struct Case {
        int code;
        std::function<void(contractxml::Contract&)> change;
        QString outcome;        // exact, or a part of the server's message when `serverMessage`
        QString setupSql = {};  // run on a database of its own before the transfer
        bool serverMessage = false;
    };
    auto field = [](const char* name, const QString& value) {
        return [=](contractxml::Contract& c) { c.fields[QString::fromLatin1(name)] = value; };
    };
    auto lineField = [](const char* name, const QString& value) {
        return [=](contractxml::Contract& c) { c.lines.back()[QString::fromLatin1(name)] = value; };
    };
    const QString noCustomer = QStringLiteral("Не определена организация-заказчик: ");
    const Case cases[] = {
        {3, field("DATE_TO", {}), QStringLiteral("Не указана дата окончания договора")},
        {4, field("SUPP_INN", {}), QStringLiteral("Не определена организация-поставщик: не задан ИНН")},
        {5, field("SUPP_ACC", {}), QStringLiteral("Не определена организация-поставщик: не задан расчетный счет")},
        {7, field("SUPP_KPP", {}),
         QStringLiteral("Не определена организация-поставщик: не найден контрагент с ИНН 7712345678 р/счет "
                        "40702810400000000001")},
        {8, [](contractxml::Contract&) {},
         QStringLiteral("Не определена организация-поставщик: найдено несколько контрагентов с ИНН 7712345678 КПП "
                        "771201001 р/счет 40702810400000000001"),
         QStringLiteral("insert into organizations (id, inn, INN20) values (6, '7712345678', '771201001');"
                        "insert into org_accounts (id, org_ref, acc, closed) values (15, 6, '40702810400000000001', 0)")},
        {9, field("CUST_INN", {}), noCustomer + QStringLiteral("не задан ИНН")},
        {10, field("CUST_ACC", QStringLiteral("20401")),
         noCustomer + QStringLiteral("не найден контрагент с ИНН 7701234567 КПП 770101001 л/счет 20401")},
        {11, [](contractxml::Contract&) {},
         noCustomer + QStringLiteral("найдено несколько контрагентов с ИНН 7701234567 КПП 770101001 л/счет 20301"),
         QStringLiteral("alter table facialacc_cls drop constraint pk_facialacc_cls;"
                        "insert into organizations (id, inn, INN20) values (8, '7701234567', '770101001');"
                        "insert into facialacc_cls (ID, org_ref) values (20301, 8)")},
        {12, [](contractxml::Contract&) {}, QStringLiteral("Не определен вид бюджета"),
         QStringLiteral("update BUDGETS_S set CURRENTBUDGET = 1")},
        {13, lineField("DIRRECIP", QStringLiteral("999")), QStringLiteral("Не определен код главы (КВСР) 999\"")},
        {15, lineField("EXPTYPE", QStringLiteral("111")),
         QStringLiteral("Не определен код вида расходов (КВР) \"111\"")},
        {16, lineField("ECONCLASS", QStringLiteral("999")), QStringLiteral("Не определен код КОСГУ \"999\"")},
        {17, lineField("BFPURPCODE", QStringLiteral("9.9.9")),
         QStringLiteral("Не определен код мероприятия \"9.9.9\"")},
        {18,
         [](contractxml::Contract& c) {
             c.fields[QStringLiteral("DATE_TO")] = QString();
             c.fields[QStringLiteral("REGISRT_NUMB")] = QStringLiteral("0373200000126000001");
         },
         QStringLiteral("Не указана дата публикации(регистрации) договора")},
        {20, field("CUST_ACC", {}), noCustomer + QStringLiteral("не задан лицевой счет")},
        {21, lineField("CUST_LS", {}),
         QStringLiteral("Лицевой счет организации-заказчика не определен, т.к. не задан ПБЕ для спецификации "
                        "контракта")},
        {22, lineField("CUST_LS", QStringLiteral("20401")),
         QStringLiteral("Лицевой счет л/счет 20401 организации-заказчика не определен")},
        // The agreement refused by the server, and a name the connection's code page cannot hold.
        {100, field("DOC_NUMBER", QString(60, u'9')),
         QStringLiteral("string right truncation"), {}, true},
        // Refused by the program before it was sent: said so, not as something the server said.
        {kOwnFailureCode, field("SUPP_NAME", QStringLiteral("ООО «Восток» 東")),
         QStringLiteral("Контракт не передан в БД ЗОРВ: Параметр «supp_name»: Символ «東» (U+6771) не может быть "
                        "записан в кодировке WIN1251")},
        // A line refused by the server.
        {100, lineField("YEAR_SUM", QStringLiteral("-1")),
         QStringLiteral("CK_PS_SUMMA"),
         QStringLiteral("alter table PAYMENTSCHEDULE add constraint CK_PS_SUMMA check (SUMMA >= 0)"), true},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << ": " << c.outcome.toStdString());
        // A case that changes the database gets one of its own; the others share the fixture's,
        // which each of them must leave as it found it.
        std::optional<fbtest::FreshDatabase> own;
        if (!c.setupSql.isEmpty()) {
            own.emplace(kYear);
            fbtest::mapAlias(aliasFor(kYear), own->file());
            for (const QString& sql : c.setupSql.split(u';', Qt::SkipEmptyParts))
                own->exec(sql);
        }
        const fbtest::FreshDatabase& db = own ? *own : fresh;
        auto k = contract(QStringLiteral("X"), 2);
        c.change(k);
        contractsGrid.clearDataRows();
        load({k});

        transfer();

        EXPECT_EQ(failure.code, c.code);
        ASSERT_EQ(logGrid.dataRowCount(), 1);
        if (c.serverMessage)
            EXPECT_TRUE(logGrid.cell(3, 1).startsWith(QStringLiteral("Ошибка на сервере: "))
                        && logGrid.cell(3, 1).contains(c.outcome))
                << logGrid.cell(3, 1).toStdString();
        else
            EXPECT_EQ(logGrid.cell(3, 1), c.outcome);
        EXPECT_EQ(logMarks(), QStringLiteral("1"));
        EXPECT_EQ(failCnt.caption, QStringLiteral("1 шт."));
        EXPECT_EQ(successCnt.caption, QStringLiteral("0 шт."));
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from AGREEMENTS")).toInt64(), 0);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from PAYMENTSCHEDULE")).toInt64(), 0);
        EXPECT_EQ(gridMarks(), QStringLiteral("0"));
        EXPECT_FALSE(dm.ZORVTransaction.inTransaction());
        EXPECT_TRUE(boxes.shown.isEmpty());
        dm.ZORVDatabase.close();  // before the database is dropped
        if (own)
            fbtest::mapAlias(aliasFor(kYear), fresh.file());
    }
}

// A line's values are all read before its first look-up, yet a line fails at the first of its
// steps that fails, as if each value were read at its turn: a look-up that finds nothing wins over
// a later value that cannot be read, a missing sum is found before the line's ID is drawn, a month
// sum that cannot be read after it, a quarter sum after the promise number.
TEST_F(TransferTest, ALineFailsAtItsFirstFailingStep)
{
    const auto drawn = [this] {
        const auto row = fresh.rows(QStringLiteral("select gen_id(g_Shared,0), gen_id(g_budgetpromisenumber,0) "
                                                   "from RDB$DATABASE"))
                             .first();
        return std::pair{row[0].toInt64(), row[1].toInt64()};
    };
    const QString kvsr = QStringLiteral("Не определен код главы (КВСР) 999\"");
    const QString notANumber = QStringLiteral("Значение «x» (M1_SUM) не является суммой");
    const struct {
        contractxml::Fields line;
        QString outcome;  // the log's text, or a part of it
        qint64 idsDrawn, promisesDrawn;  // by the failed line, beside the agreement's one ID
    } cases[] = {
        {{{"DIRRECIP", "999"}, {"FUNCLASS", "x"}, {"M1_SUM", contractxml::kAbsent}}, kvsr, 0, 0},
        {{{"EXPTYPE", "111"}, {"ECONCLASS", contractxml::kAbsent}}, QStringLiteral("Не определен код вида расходов (КВР) \"111\""), 0, 0},
        {{{"CUST_LS", "20401"}, {"Q4_SUM", "x"}}, QStringLiteral("Лицевой счет л/счет 20401 организации-заказчика не определен"), 0, 0},
        {{{"FUNCLASS", "x"}, {"DIRRECIP", "801"}}, QStringLiteral("Значение «x» (FUNCLASS) не является целым числом"), 0, 0},
        {{{"M1_SUM", "x"}, {"YEAR_SUM", contractxml::kAbsent}}, QStringLiteral("YEAR_SUM"), 0, 0},
        {{{"M1_SUM", "x"}, {"Q1_SUM", "x"}}, notANumber, 1, 0},
        {{{"Q2_SUM", "x"}}, QStringLiteral("Значение «x» (Q2_SUM) не является суммой"), 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome.toStdString());
        auto k = contract(QStringLiteral("X"));
        for (const auto& [name, value] : c.line)
            k.lines.back()[name] = value;
        contractsGrid.clearDataRows();
        logGrid.clearDataRows();
        load({k});
        const auto before = drawn();

        try {
            transfer();
        } catch (const AppError&) {
            // A value the program cannot read ends the run; the log names it all the same.
        }

        ASSERT_EQ(logGrid.dataRowCount(), 1);
        EXPECT_TRUE(logGrid.cell(3, 1).contains(c.outcome)) << logGrid.cell(3, 1).toStdString();
        EXPECT_EQ(drawn(), std::pair(before.first + 1 + c.idsDrawn, before.second + c.promisesDrawn));
        EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), 0);
        dm.ZORVDatabase.close();
    }
}

TEST_F(TransferTest, UnwritableCharacterIsNamedNeverStoredAsQuestionMark)
{
    auto k = contract(QStringLiteral("X"));
    k.fields[QStringLiteral("DOC_SUBJ")] = QStringLiteral("Поставка 東");
    load({k});
    transfer();
    EXPECT_EQ(failure.code, kOwnFailureCode);
    EXPECT_TRUE(failure.detail.contains(QStringLiteral("東"))) << failure.detail.toStdString();
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), 0);
}

TEST_F(TransferTest, FailingSecondLineUndoesAgreementAndFirstLine)
{
    auto bad = contract(QStringLiteral("A"), 3);
    bad.lines[1][QStringLiteral("EXPTYPE")] = QStringLiteral("111");
    load({bad, contract(QStringLiteral("B"))});

    transfer();

    EXPECT_EQ(outcomes().first(), QStringLiteral("Не определен код вида расходов (КВР) \"111\""));
    EXPECT_EQ(logMarks(), QStringLiteral("10"));
    // Only B remains; the numbers drawn for A (agreement, first line) are gaps.
    const auto agreements = fresh.rows(QStringLiteral("select ID, INNERNUMBER, DOCNUMBER from AGREEMENTS"));
    ASSERT_EQ(agreements.size(), 1);
    EXPECT_EQ(agreements[0][2].toString(), QStringLiteral("К-B"));
    EXPECT_EQ(agreements[0][0].toInt64(), 1003);
    EXPECT_EQ(agreements[0][1].toInt64(), 502);
    const auto lines = fresh.rows(QStringLiteral("select ID, INNERPROMISENUM, AGREEMENTREF from PAYMENTSCHEDULE"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0][0].toInt64(), 1004);
    EXPECT_EQ(lines[0][1].toInt64(), 702);
    EXPECT_EQ(lines[0][2].toInt64(), 1003);
}

// A missing end date is found while the agreement is bound, after its ID and inner number were
// drawn; a missing budget is found before anything is drawn.
TEST_F(TransferTest, FailedContractsDrawNumbersOnlyOnceTheBudgetIsKnown)
{
    const auto generators = [this] {
        return fresh.rows(QStringLiteral("select gen_id(g_Shared,0), gen_id(g_agreementnumber,0), "
                                         "gen_id(g_budgetpromisenumber,0) from RDB$DATABASE"))
            .first();
    };
    auto noEnd = contract(QStringLiteral("A"));
    noEnd.fields[QStringLiteral("DATE_TO")] = QString();
    load({noEnd, contract(QStringLiteral("B"))});

    transfer();

    EXPECT_EQ(logMarks(), QStringLiteral("10"));
    const auto written = fresh.rows(QStringLiteral("select ID, INNERNUMBER from AGREEMENTS"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0][0].toInt64(), 1002);
    EXPECT_EQ(written[0][1].toInt64(), 502);
    const auto before = generators();

    fresh.exec(QStringLiteral("update BUDGETS_S set CURRENTBUDGET = 1"));
    contractsGrid.clearDataRows();
    load({contract(QStringLiteral("C"))});
    transfer();

    EXPECT_EQ(failure.code, 12);
    EXPECT_EQ(generators(), before);
}

TEST_F(TransferTest, DuplicateIdInTheDocumentWritesItsFirstContract)
{
    auto first = contract(QStringLiteral("A"), 2);
    first.fields[QStringLiteral("DOC_NUMBER")] = QStringLiteral("К-первый");
    auto twin = contract(QStringLiteral("A"));
    twin.fields[QStringLiteral("DOC_NUMBER")] = QStringLiteral("К-второй");
    // Only the twin's row is tagged: its ID still leads to the first element of the document.
    load({first, contract(QStringLiteral("B")), twin, contract(QStringLiteral("C"))}, {false, true, true, true});

    transfer();

    EXPECT_EQ(outcomes(), (QStringList{kSuccess, kSuccess, kSuccess}));
    EXPECT_EQ(agreementNumbers(), (QStringList{QStringLiteral("К-B"), QStringLiteral("К-первый"), QStringLiteral("К-C")}));
    EXPECT_EQ(logGrid.cell(0, 2), QStringLiteral("К-первый"));
    EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 4);
    EXPECT_EQ(gridIds(), QStringList{QStringLiteral("A")});
}

TEST_F(TransferTest, PreviousYearGoesToThatYearsDatabase)
{
    fbtest::FreshDatabase lastYear{kYear - 1};
    fbtest::mapAlias(aliasFor(kYear - 1), lastYear.file());
    lastYear.exec(QStringLiteral("update BUDGETS_S set CURRENTBUDGET = 1 - CURRENTBUDGET"));  // budget 2 there
    controls.contractYearIndex = 1;
    auto k = contract(QStringLiteral("A"));
    k.fields[QStringLiteral("DOC_DATE")] = QStringLiteral("2025-06-01");
    load({k});

    transfer();

    EXPECT_EQ(outcomes(), QStringList{kSuccess});
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), 0);
    EXPECT_EQ(lastYear.scalar(QStringLiteral("select BUDGETREF from AGREEMENTS")).toInt64(), 2);
    EXPECT_EQ(lastYear.scalar(QStringLiteral("select BUDGETREF from PAYMENTSCHEDULE")).toInt64(), 2);
    EXPECT_EQ(dm.ZORVDatabase.databaseName(), QStringLiteral("localhost:") + aliasFor(kYear - 1));
    EXPECT_TRUE(dm.ZORVDatabase.connected());
    dm.ZORVDatabase.close();
}

// A look-up value with a character WIN1251 cannot hold ('²', or U+FFFD where the service sent
// ill-formed UTF-8) equals nothing stored: the look-up finds no row and the contract goes the
// way "no row" goes, in the middle of three; the run goes on and writes the third. A value that
// an insert writes still fails its contract with code 100 naming the character.
TEST_F(TransferTest, LookUpValueOutsideTheCodePageFindsNothing)
{
    struct Case {
        const char* element;
        bool inLine;
        QString value;
        QString outcome;  // of the middle contract; kSuccess when it is written
        QString check = {};  // for a written middle contract: a query that must give 1
    };
    const QString fffd(QChar(0xFFFD));
    const QString noSupplier = QStringLiteral("Не определена организация-поставщик: не найден контрагент с ");
    const QString noCustomer = QStringLiteral("Не определена организация-заказчик: не найден контрагент с ");
    const Case cases[] = {
        {"SUPP_KPP", false, QStringLiteral("7712²1001"),
         noSupplier + QStringLiteral("ИНН 7712345678 КПП 7712²1001 р/счет 40702810400000000001")},
        {"SUPP_ACC", false, QStringLiteral("4070281040000000000") + fffd,
         noSupplier + QStringLiteral("ИНН 7712345678 КПП 771201001 р/счет 4070281040000000000") + fffd},
        {"SUPP_INN", false, QStringLiteral("7712²45678"),
         noSupplier + QStringLiteral("ИНН 7712²45678 КПП 771201001 р/счет 40702810400000000001")},
        {"CUST_KPP", false, QStringLiteral("²"),
         noCustomer + QStringLiteral("ИНН 7701234567 КПП ² л/счет 20301")},
        {"CUST_ACC", false, QStringLiteral("203²1"),
         noCustomer + QStringLiteral("ИНН 7701234567 КПП 770101001 л/счет 203²1")},
        {"EXCOREASON", false, QStringLiteral("4²"), kSuccess,
         QStringLiteral("AGREEMENTS where DOCNUMBER = 'К-B' and PROTOCOLREASON is null")},
        {"DIRRECIP", true, QStringLiteral("80²"), QStringLiteral("Не определен код главы (КВСР) 80²\"")},
        {"PURPARTICLE", true, fffd, kSuccess,
         QStringLiteral("PAYMENTSCHEDULE P join AGREEMENTS A on A.ID = P.AGREEMENTREF "
                        "where A.DOCNUMBER = 'К-B' and P.KCSR = 1")},
        {"EXPTYPE", true, QStringLiteral("24²"), QStringLiteral("Не определен код вида расходов (КВР) \"24²\"")},
        {"ECONCLASS", true, QStringLiteral("22²"), QStringLiteral("Не определен код КОСГУ \"22²\"")},
        {"BFPURPCODE", true, QStringLiteral("1.2.²"), QStringLiteral("Не определен код мероприятия \"1.2.²\"")},
        {"CUST_LS", true, QStringLiteral("2030²"),
         QStringLiteral("Лицевой счет л/счет 2030² организации-заказчика не определен")},
        // Written, not looked up: refused as before.
        {"DOC_SUBJ", false, QStringLiteral("Поставка ²"),
         QStringLiteral("Контракт не передан в БД ЗОРВ: Параметр «subject»: Символ «²» (U+00B2) не может быть "
                        "записан в кодировке WIN1251")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        auto middle = contract(QStringLiteral("B"));
        (c.inLine ? middle.lines.back() : middle.fields)[QString::fromLatin1(c.element)] = c.value;
        contractsGrid.clearDataRows();
        boxes.shown.clear();
        load({contract(QStringLiteral("A")), middle, contract(QStringLiteral("C"))});

        transfer();

        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(outcomes(), (QStringList{kSuccess, c.outcome, kSuccess}));
        const bool written = c.outcome == kSuccess;
        const QStringList expected = written ? QStringList{QStringLiteral("К-A"), QStringLiteral("К-B"),
                                                           QStringLiteral("К-C")}
                                             : QStringList{QStringLiteral("К-A"), QStringLiteral("К-C")};
        EXPECT_EQ(agreementNumbers(), expected);
        EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), written ? 3 : 2);
        if (!c.check.isEmpty()) {
            EXPECT_EQ(count(c.check), 1) << c.check.toStdString();
        }
        EXPECT_EQ(gridIds(), written ? QStringList() : QStringList{QStringLiteral("B")});
        EXPECT_EQ(gridMarks(), written ? QString() : QStringLiteral("0"));
        fresh.exec(QStringLiteral("delete from PAYMENTSCHEDULE"));
        fresh.exec(QStringLiteral("delete from AGREEMENTS"));
    }
    dm.ZORVDatabase.close();
}

// Contracts fetched for one year and a transfer into another year's database: asked first,
// "Нет" (the default) writes and changes nothing; "Да" writes into the year chosen.
TEST_F(TransferTest, YearChangedSinceTheRefreshIsAskedFirst)
{
    const QString asked = QStringLiteral("Контракты получены за 2025 год, а выбран 2026 год. "
                                         "Перенести их в БД ЗОРВ 2026 года?");
    controls.contractsYear = QStringLiteral("2025");
    load({contract(QStringLiteral("A")), contract(QStringLiteral("B"))}, {true, false});
    logGrid.appendRow();
    logGrid.setCell(3, 1, QStringLiteral("прежняя запись"));

    transfer();  // unscripted: the default answer

    EXPECT_EQ(boxes.questions(), QStringList{asked});
    EXPECT_TRUE(boxes.messages().isEmpty());
    EXPECT_FALSE(dm.ZORVDatabase.connected());
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), 0);
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral("прежняя запись")});
    EXPECT_EQ(successCnt.caption, QStringLiteral("--"));
    EXPECT_EQ(gridMarks(), QStringLiteral("10"));
    EXPECT_EQ(controls.page, MainControls::ContractsTab);

    boxes.scriptQuestions({true});
    transfer();
    EXPECT_EQ(boxes.questions(), (QStringList{asked, asked}));
    EXPECT_EQ(agreementNumbers(), QStringList{QStringLiteral("К-A")});
    EXPECT_EQ(gridIds(), QStringList{QStringLiteral("B")});

    // Fetched for the year chosen: nothing is asked.
    boxes.shown.clear();
    controls.contractsYear = QString::number(kYear);
    contractsGrid.setMark(1, kMarkTagged);
    transfer();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(agreementNumbers(), (QStringList{QStringLiteral("К-A"), QStringLiteral("К-B")}));
    dm.ZORVDatabase.close();
}

}  // namespace
