#include "import/payment_schedule.h"

#include "import/import_log.h"
#include "import/contract_reader.h"
#include "import/insert_guard.h"
#include "vws/doc_reader.h"
#include "zorvdb/query.h"
#include "common/win1251.h"

#include <array>

using namespace zorvdb;

namespace {

struct Column {
    const char* name;
    const char* value;  // ":NAME" for a parameter, a constant otherwise
};
constexpr Column kColumns[] = {
    {"ID", ":ID"}, {"KFSR", ":KFSR"}, {"KESR", ":KESR"}, {"KVSR", ":KVSR"}, {"KCSR", ":KCSR"}, {"KVR", ":KVR"},
    {"MONTH01", ":MONTH01"}, {"MONTH02", ":MONTH02"}, {"MONTH03", ":MONTH03"}, {"MONTH04", ":MONTH04"},
    {"MONTH05", ":MONTH05"}, {"MONTH06", ":MONTH06"}, {"MONTH07", ":MONTH07"}, {"MONTH08", ":MONTH08"},
    {"MONTH09", ":MONTH09"}, {"MONTH10", ":MONTH10"}, {"MONTH11", ":MONTH11"}, {"MONTH12", ":MONTH12"},
    {"SUMMA", ":SUMMA"}, {"REGION", "0"}, {"SUBKESR", "0"}, {"MEANSTYPE", "0"}, {"FINSOURCE", "0"},
    {"FINTYPE", "0"}, {"FACT", ":EVENT"}, {"FACIALACC_CLS", ":FACIALACC_CLS"}, {"DIRECTIONCLS", "0"},
    {"SUBSIDYCLS", "null"}, {"INNERPROMISENUM", ":INNERPROMISENUM"}, {"ADJUSTMENTNUMBER", "0"},
    {"LASTADJUSTMENT", "1"}, {"ACCEPTED", "1"}, {"LASTACCEPTED", "1"}, {"PROMISETYPE", "0"},
    {"QUARTER1", ":QUARTER1"}, {"QUARTER2", ":QUARTER2"}, {"QUARTER3", ":QUARTER3"}, {"QUARTER4", ":QUARTER4"},
    {"SUMMAYEAR2", ":SUMMAYEAR2"}, {"SUMMAYEAR3", ":SUMMAYEAR3"}, {"SUMMAYEAR4", ":SUMMAYEAR4"},
    {"SUMMAOTHERYEARS", ":SUMMAOTHERYEARS"}, {"BUHOPERATIONCLS", "99999"}, {"ASSIGNMENTKIND", "0"},
    {"MONTH01DELTA", ":MONTH01DELTA"}, {"MONTH02DELTA", ":MONTH02DELTA"}, {"MONTH03DELTA", ":MONTH03DELTA"},
    {"MONTH04DELTA", ":MONTH04DELTA"}, {"MONTH05DELTA", ":MONTH05DELTA"}, {"MONTH06DELTA", ":MONTH06DELTA"},
    {"MONTH07DELTA", ":MONTH07DELTA"}, {"MONTH08DELTA", ":MONTH08DELTA"}, {"MONTH09DELTA", ":MONTH09DELTA"},
    {"MONTH10DELTA", ":MONTH10DELTA"}, {"MONTH11DELTA", ":MONTH11DELTA"}, {"MONTH12DELTA", ":MONTH12DELTA"},
    {"QUARTER1DELTA", ":QUARTER1DELTA"}, {"QUARTER2DELTA", ":QUARTER2DELTA"},
    {"QUARTER3DELTA", ":QUARTER3DELTA"}, {"QUARTER4DELTA", ":QUARTER4DELTA"}, {"SUMMADELTA", ":SUMMADELTA"},
    {"SUMMAYEAR2DELTA", ":SUMMAYEAR2DELTA"}, {"SUMMAYEAR3DELTA", ":SUMMAYEAR3DELTA"},
    {"SUMMAYEAR4DELTA", ":SUMMAYEAR4DELTA"}, {"SUMMAOTHERYEARSDELTA", ":SUMMAOTHERYEARSDELTA"},
    {"AGREEMENTREF", ":AGREEMENTREF"}, {"PROGINDEX", "304"}, {"ISDELETED", "0"}, {"BUDGETREF", ":BUDGETREF"},
};
static_assert(std::size(kColumns) == 69);

QStringList buildLines()
{
    QStringList lines{QStringLiteral("insert into PAYMENTSCHEDULE(")};
    const int n = int(std::size(kColumns));
    auto ending = [n](int i, const char* text) {
        const QString s = QString::fromLatin1(text);
        if (i + 1 == n)
            return s;
        // The PROGINDEX lines have always had a blank before their comma.
        return s + (qstrcmp(kColumns[i].name, "PROGINDEX") == 0 ? QStringLiteral(" ,") : QStringLiteral(","));
    };
    for (int i = 0; i < n; ++i)
        lines << ending(i, kColumns[i].name);
    lines << QStringLiteral(") values (");
    for (int i = 0; i < n; ++i)
        lines << ending(i, kColumns[i].value);
    lines << QStringLiteral(")");
    return lines;
}

// "select ID from <table> where CODE = :code", opened on the dictionary query.
void openCodeLookup(Query& dict, const char* table, const Value& code)
{
    dict.close();
    dict.sqlClear();
    dict.sqlAdd(QStringLiteral("select ID from %1 where CODE = :code").arg(QLatin1String(table)));
    dict.setParam(QStringLiteral("code"), code);
    dict.openLookup();
}

bool lookUpCode(Query& dict, const char* table, const Value& code, qint64& id)
{
    openCodeLookup(dict, table, code);
    return singleRowId(dict, QStringLiteral("ID"), id);
}

// A code the code page cannot hold is in no table: the look-up finds nothing and asks nothing.
bool lookUpTextCode(Query& dict, const char* table, const QString& code, qint64& id)
{
    return fitsWin1251(code) && lookUpCode(dict, table, code, id);
}

// An integer code; one with a character the code page cannot hold is in no table either.
bool lookUpIntCode(Query& dict, const char* table, const QString& code, const char* what, qint64& id)
{
    return fitsWin1251(code)
           && lookUpCode(dict, table, qint64(decimalInt32(code, QString::fromLatin1(what))), id);
}

struct LineSums {
    std::array<double, 12> months{};
    std::array<double, 4> quarters{};
    double year = 0;
};

// Returns false once the line has failed.
bool insertLine(Query& dict, Query& schedule, const ContractReader& line, ScheduleHandover& h, FailureState& failure)
{
    qint64 kvsr = 0, kcsr = 0, kvr = 0, kesr = 0;

    const ElementValue dirrecip = line.value("DIRRECIP");
    if (!lookUpIntCode(dict, "KVSR", asText(dirrecip, "DIRRECIP"), "DIRRECIP", kvsr)) {
        failure.code = 13;
        failure.detail = *dirrecip;
        return false;
    }

    const qint32 kfsr = decimalInt32(line.text("FUNCLASS"), QStringLiteral("FUNCLASS"));

    // An unknown target article falls back to the "0000000000" row, and to 0 without one.
    if (!lookUpTextCode(dict, "KCSR", line.text("PURPARTICLE"), kcsr)) {
        openCodeLookup(dict, "KCSR", QStringLiteral("0000000000"));
        kcsr = dict.eof() ? 0 : dict.field(QStringLiteral("ID")).toInt64();
    }

    const QString expType = line.text("EXPTYPE");
    if (!lookUpIntCode(dict, "KVR", expType, "EXPTYPE", kvr)) {
        failure.code = 15;
        failure.detail = expType;
        return false;
    }

    const QString econClass = line.text("ECONCLASS");
    if (!lookUpTextCode(dict, "KESR", econClass, kesr)) {
        failure.code = 16;
        failure.detail = econClass;
        return false;
    }

    Value event;  // null without an event code
    if (const ElementValue code = line.value("BFPURPCODE")) {
        qint64 fact = 0;
        if (!lookUpTextCode(dict, "FACT", QString(*code).remove(u'.'), fact)) {
            failure.code = 17;
            failure.detail = *code;
            return false;
        }
        event = fact;
    }

    const ElementValue custLs = line.value("CUST_LS");
    int status = 0;
    get_ib_AGENTFACIAL(dict, h.customerOrg, custLs, h.customerAccount, status);
    if (status == kFacialEmpty) {
        failure.code = 21;
        return false;
    }
    if (status == kFacialNone) {
        failure.code = 22;
        failure.detail = QStringLiteral("л/счет ") + *custLs;
        return false;
    }

    // All seventeen sums are read before anything is drawn or bound.
    ElementValue months[12], quarters[4];
    for (int m = 0; m < 12; ++m)
        months[m] = line.value(QByteArray("M" + QByteArray::number(m + 1) + "_SUM").constData());
    for (int q = 0; q < 4; ++q)
        quarters[q] = line.value(QByteArray("Q" + QByteArray::number(q + 1) + "_SUM").constData());
    const ElementValue yearSum = line.value("YEAR_SUM");

    schedule.close();
    schedule.sqlClear();
    for (const QString& l : paymentScheduleInsertLines())
        schedule.sqlAdd(l);
    auto set = [&schedule](const QString& name, const Value& v) { schedule.setParam(name, v); };
    set(QStringLiteral("ID"), qint64(gen_ib_id(dict)));
    set(QStringLiteral("KFSR"), qint64(kfsr));
    set(QStringLiteral("KESR"), kesr);
    set(QStringLiteral("KVSR"), kvsr);
    set(QStringLiteral("KCSR"), kcsr);
    set(QStringLiteral("KVR"), kvr);
    LineSums sums;
    for (int m = 0; m < 12; ++m) {
        const QString name = QStringLiteral("MONTH%1").arg(m + 1, 2, 10, QLatin1Char('0'));
        sums.months[m] = summValue(months[m], QStringLiteral("M%1_SUM").arg(m + 1));
        set(name, sums.months[m]);
    }
    sums.year = summValue(yearSum, QStringLiteral("YEAR_SUM"));
    set(QStringLiteral("SUMMA"), sums.year);
    set(QStringLiteral("EVENT"), event);
    set(QStringLiteral("FACIALACC_CLS"), h.customerAccount ? Value(*h.customerAccount) : Value());
    set(QStringLiteral("INNERPROMISENUM"), qint64(gen_ib_promise_id(dict)));
    for (int q = 0; q < 4; ++q) {
        sums.quarters[q] = summValue(quarters[q], QStringLiteral("Q%1_SUM").arg(q + 1));
        set(QStringLiteral("QUARTER%1").arg(q + 1), sums.quarters[q]);
    }
    for (const char* later : {"SUMMAYEAR2", "SUMMAYEAR3", "SUMMAYEAR4", "SUMMAOTHERYEARS"}) {
        set(QString::fromLatin1(later), 0.0);
        set(QString::fromLatin1(later) + QStringLiteral("DELTA"), 0.0);
    }
    for (int m = 0; m < 12; ++m)
        set(QStringLiteral("MONTH%1DELTA").arg(m + 1, 2, 10, QLatin1Char('0')), sums.months[m]);
    for (int q = 0; q < 4; ++q)
        set(QStringLiteral("QUARTER%1DELTA").arg(q + 1), sums.quarters[q]);
    set(QStringLiteral("SUMMADELTA"), sums.year);
    set(QStringLiteral("AGREEMENTREF"), h.agreementId);
    set(QStringLiteral("BUDGETREF"), h.budgetId);

    executeInsert(schedule, failure);
    return failure.code == 0;
}

}  // namespace

const QStringList& paymentScheduleInsertLines()
{
    static const QStringList lines = buildLines();
    return lines;
}

void insertPaymentSchedule(Query& dict, Query& schedule, ScheduleHandover& handover, FailureState& failure)
{
    const pugi::xml_node specs = requiredChild(handover.contract, "SPECS");
    for (pugi::xml_node line : specs.children()) {
        if (!insertLine(dict, schedule, ContractReader(line), handover, failure))
            return;
    }
}
