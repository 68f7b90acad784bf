/*
 * Inserts one PAYMENTSCHEDULE row for each child of the contract's SPECS. Each line is first read
 * whole by readPaymentLine; then its codes are turned into IDs by look-ups on `dict` in a fixed
 * order (KVSR, KCSR, KVR, KESR, FACT, then the customer's personal account). A reading error
 * stored in a Converted value is raised only at the step that calls get() on it. A failed look-up
 * sets the failure code and detail and ends the line. Only after every look-up passes are the ID
 * and promise number drawn and the parameters bound on `schedule`. The account look-up writes into
 * the handover, so each line sees what the line before it left there.
 */
#include "import/payment_schedule.h"

#include "import/import_log.h"
#include "import/contract_reader.h"
#include "import/insert_guard.h"
#include "import/insert_lines.h"
#include "import/payment_line.h"
#include "vws/doc_reader.h"
#include "zorvdb/query.h"

using namespace zorvdb;

namespace {

// Each pair is a column and its value in the insert: a ":NAME" value is bound for each line, while
// the others are fixed literals written into the statement.
constexpr InsertColumn kColumns[] = {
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
// Keeps the column count equal to the 69 that the header states.
static_assert(std::size(kColumns) == 69);

// Returns false once the line has failed.
bool insertLine(Query& dict, Query& schedule, const ContractReader& element, ScheduleHandover& h,
                FailureState& failure)
{
    // Errors from reading are not thrown here; each one surfaces at the get() below that uses its
    // value.
    const PaymentLine line = readPaymentLine(element);
    qint64 kvsr = 0, kcsr = 0, kvr = 0, kesr = 0;

    const LineCode& dirrecip = line.dirrecip.get();
    // Failure codes 13, 15, 16 and 17 each carry the code's text as the detail, so the log shows
    // the value that was not found.
    if (!lookUpCode(dict, "KVSR", dirrecip.key, kvsr)) {
        failure.code = 13;
        failure.detail = dirrecip.text;
        return false;
    }

    // Placed after the KVSR look-up, so a bad FUNCLASS fails only once KVSR has passed.
    const qint32 kfsr = line.funclass.get();

    // An unknown target article falls back to the "0000000000" row, and to 0 without one.
    if (!lookUpCode(dict, "KCSR", line.purpArticle.get().key, kcsr)) {
        // This reopens the KCSR look-up on the fixed row, and the ID is read from the cursor that
        // it leaves.
        openCodeLookup(dict, "KCSR", QStringLiteral("0000000000"));
        // If no fallback row exists the cursor is at eof and KCSR is bound as 0.
        kcsr = dict.eof() ? 0 : dict.field(QStringLiteral("ID")).toInt64();
    }

    const LineCode& expType = line.expType.get();
    if (!lookUpCode(dict, "KVR", expType.key, kvr)) {
        failure.code = 15;
        failure.detail = expType.text;
        return false;
    }

    const LineCode& econClass = line.econClass.get();
    if (!lookUpCode(dict, "KESR", econClass.key, kesr)) {
        failure.code = 16;
        failure.detail = econClass.text;
        return false;
    }

    Value event;  // null without an event code
    if (const std::optional<LineCode>& code = line.bfPurpCode.get()) {
        qint64 fact = 0;
        if (!lookUpCode(dict, "FACT", code->key, fact)) {
            failure.code = 17;
            failure.detail = code->text;
            return false;
        }
        event = fact;
    }

    const ElementValue& custLs = line.custLs.get();
    int status = 0;
    // The converted key itself is passed, not its value, so a key that could not be read is
    // handled by the look-up. The found account goes into the handover and is bound below.
    get_ib_AGENTFACIAL(dict, h.customerOrg, custLs, line.custLsKey, h.customerAccount, status);
    if (status == kFacialEmpty) {
        failure.code = 21;
        return false;
    }
    if (status == kFacialNone) {
        failure.code = 22;
        failure.detail = QStringLiteral("л/счет ") + *custLs;
        return false;
    }

    const LineSums& sums = line.sums.get();  // all seventeen are read before anything is drawn or bound
    // The statement text comes from the cached list, the same for every line.
    schedule.setSql(paymentScheduleInsertLines());
    auto set = [&schedule](const QString& name, const Value& v) { schedule.setParam(name, v); };
    set(QStringLiteral("ID"), qint64(gen_ib_id(dict)));
    set(QStringLiteral("KFSR"), qint64(kfsr));
    set(QStringLiteral("KESR"), kesr);
    set(QStringLiteral("KVSR"), kvsr);
    set(QStringLiteral("KCSR"), kcsr);
    set(QStringLiteral("KVR"), kvr);
    // Numbers are padded to two digits: m = 0 gives "MONTH01" and m = 11 gives "MONTH12", which
    // match kColumns.
    for (int m = 0; m < 12; ++m)
        set(QStringLiteral("MONTH%1").arg(m + 1, 2, 10, QLatin1Char('0')), sums.months[m].get());
    set(QStringLiteral("SUMMA"), sums.year.get());
    set(QStringLiteral("EVENT"), event);
    set(QStringLiteral("FACIALACC_CLS"), h.customerAccount ? Value(*h.customerAccount) : Value());
    set(QStringLiteral("INNERPROMISENUM"), qint64(gen_ib_promise_id(dict)));
    // Quarter names are not padded: q = 0 gives "QUARTER1".
    for (int q = 0; q < 4; ++q)
        set(QStringLiteral("QUARTER%1").arg(q + 1), sums.quarters[q].get());
    // The later-year sums and their deltas are always bound as 0.0.
    for (const char* later : {"SUMMAYEAR2", "SUMMAYEAR3", "SUMMAYEAR4", "SUMMAOTHERYEARS"}) {
        set(QString::fromLatin1(later), 0.0);
        set(QString::fromLatin1(later) + QStringLiteral("DELTA"), 0.0);
    }
    // Each DELTA column gets the same value as its plain column.
    for (int m = 0; m < 12; ++m)
        set(QStringLiteral("MONTH%1DELTA").arg(m + 1, 2, 10, QLatin1Char('0')), sums.months[m].get());
    for (int q = 0; q < 4; ++q)
        set(QStringLiteral("QUARTER%1DELTA").arg(q + 1), sums.quarters[q].get());
    set(QStringLiteral("SUMMADELTA"), sums.year.get());
    set(QStringLiteral("AGREEMENTREF"), h.agreementId);
    set(QStringLiteral("BUDGETREF"), h.budgetId);

    // The result is read back from failure.code, so the line counts as passed only if that code is
    // still 0.
    executeInsert(schedule, failure);
    return failure.code == 0;
}

}  // namespace

// Built once on the first call; every later call returns the same list.
const QStringList& paymentScheduleInsertLines()
{
    // The PROGINDEX lines have always had a blank before their comma.
    static const QStringList lines = insertLines("PAYMENTSCHEDULE", kColumns, "PROGINDEX");
    return lines;
}

// Stops at the first line that fails. Rows inserted for the lines before it are left to the caller
// to commit or roll back.
void insertPaymentSchedule(Query& dict, Query& schedule, ScheduleHandover& handover, FailureState& failure)
{
    const pugi::xml_node specs = requiredChild(handover.contract, "SPECS");
    for (pugi::xml_node line : specs.children()) {
        if (!insertLine(dict, schedule, ContractReader(line), handover, failure))
            return;
    }
}
