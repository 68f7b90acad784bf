/*
 * Inserts one contract as an AGREEMENTS row. The SQL text is built once from kColumns; each named
 * parameter is then bound from the contract reader, the resolved parties and numbers drawn through
 * `dict`. Fixed values live in the SQL itself, and set() names match the ":name" entries without
 * the colon. A missing mandatory date sets failure.code instead of binding, and the insert runs
 * only while that code is 0. The new ID is returned either way.
 */
#include "import/agreement_row.h"

#include "import/import_log.h"
#include "import/contract_parties.h"
#include "import/contract_reader.h"
#include "import/insert_guard.h"
#include "import/insert_lines.h"
#include "zorvdb/query.h"

using namespace zorvdb;

namespace {

// Column and value of each line, in the table's order.
constexpr InsertColumn kColumns[] = {
    {"ID", ":id"},
    {"SUMMA", ":summ"},
    {"DOCNUMBER", ":docnum"},
    {"AGREEMENTDATE", ":docdate"},
    {"AGREEMENTBEGINDATE", ":docstart"},
    {"AGREEMENTENDDATE", ":docend"},
    {"EXECUTER_REF", ":supp_ref"},
    {"CLIENT_REF", ":cust_ref"},
    {"EXECUTERACCREF", ":supp_acc"},
    {"CLIENT_INN", ":cust_inn"},
    {"EXECUTER_INN", ":supp_inn"},
    {"CLIENT_INN20", ":cust_kpp"},
    {"EXECUTER_INN20", ":supp_kpp"},
    {"CLIENT_NAME", ":cust_name"},
    {"EXECUTER_NAME", ":supp_name"},
    {"FACIALACC_CLS", ":cust_acc"},
    {"AGREEMENTTYPE", "0"},
    {"ACCEPTED", "1"},
    {"INNERNUMBER", ":inner_num"},
    {"ADJUSTMENTNUMBER", "0"},
    {"FACT", "0"},
    {"REGION", "0"},
    {"AGREEMENTSUMMA", ":summ2"},
    {"AGREEMENTFINSUMMA", "0"},
    {"PROGINDEX", "314"},
    {"ISINBUDGET", "0"},
    {"ISVISED", "0"},
    {"DOCSUSPENDED", "0"},
    {"DOCSTATEREF", ":state"},
    {"ISDELETED", "0"},
    {"PURPORTDOC", ":subject"},
    {"PROTOCOLSALETYPE", ":locmod"},
    {"DOCBASETYPE", "0"},
    {"UNKNOWNAMOUNT", "0"},
    {"PROTOCOLREASON", ":exreason"},
    {"BUDGETREF", ":budget"},
    {"DOCTYPE", "0"},
    {"REESTRRECORDNUMBER", ":regnum"},
    {"REGISTRYTYPECODE", ":regtype"},
    {"RNDATE", ":regdate"},
};

// Bound as DOCSTATEREF of every agreement written here.
constexpr int kDocumentState = 250401;

Value ref(const Reference& r)
{
    // An unset Reference is bound as an empty Value.
    return r ? Value(*r) : Value();
}

Value textOrNull(const ElementValue& v)
{
    return v ? Value(*v) : Value();
}

}  // namespace

const QStringList& agreementInsertLines()
{
    // Built on the first call and reused for every contract after it.
    static const QStringList lines = insertLines("AGREEMENTS", kColumns);
    return lines;
}

qint64 insertAgreement(Query& dict, Query& master, const ContractReader& c, const ContractParties& parties,
                       FailureState& failure)
{
    // The ID is drawn before anything else, so it is returned even when the insert is skipped.
    const qint64 id = gen_ib_id(dict);

    master.setSql(agreementInsertLines());

    auto set = [&master](const char* name, const Value& v) { master.setParam(QString::fromLatin1(name), v); };
    // The one sum is bound to both SUMMA and AGREEMENTSUMMA.
    const double summ = summValue(c.value("DOC_SUMM"), QStringLiteral("DOC_SUMM"));
    set("id", id);
    set("summ", summ);
    set("docnum", c.text("DOC_NUMBER"));
    set("docdate", get_zorv_date(c.value("DOC_DATE"), QStringLiteral("DOC_DATE")));
    set("docstart", get_zorv_date(c.value("DATE_FROM"), QStringLiteral("DATE_FROM")));
    // Without DATE_TO, docend is not set and failure code 3 is recorded, which skips the insert
    // below.
    if (const ElementValue end = c.value("DATE_TO"))
        set("docend", get_zorv_date(end, QStringLiteral("DATE_TO")));
    else
        failure.code = 3;
    set("supp_ref", ref(parties.supplierOrg));
    set("cust_ref", ref(parties.customerOrg));
    set("supp_acc", ref(parties.supplierAccount));
    set("cust_inn", double(decimalInt64(c.text("CUST_INN"), QStringLiteral("CUST_INN"))));
    set("supp_inn", double(decimalInt64(c.text("SUPP_INN"), QStringLiteral("SUPP_INN"))));
    // An empty KPP is written as null for the customer as for the supplier.
    set("cust_kpp", textOrNull(c.value("CUST_KPP")));
    set("supp_kpp", textOrNull(c.value("SUPP_KPP")));
    set("cust_name", c.text("CUST_NAME"));
    set("supp_name", c.text("SUPP_NAME"));
    set("cust_acc", ref(parties.customerAccount));
    // Drawn at its turn whatever the failure code: a failed contract leaves a gap here too.
    set("inner_num", qint64(gen_ib_cntr_id(dict)));
    set("summ2", summ);
    set("state", kDocumentState);
    set("subject", c.text("DOC_SUBJ"));
    set("locmod", qint64(get_ib_loc_mod(c.text("LOCMOD"))));
    set("exreason", ref(parties.protocolReason));
    set("budget", parties.budgetId);
    // A registry number brings type "02" and needs REG_DATE. Without a number, all three registry
    // fields are bound as null.
    if (const ElementValue regNumber = c.value("REGISRT_NUMB")) {
        set("regnum", *regNumber);
        set("regtype", QStringLiteral("02"));
        if (const ElementValue regDate = c.value("REG_DATE"))
            set("regdate", get_zorv_date(regDate, QStringLiteral("REG_DATE")));
        else
            failure.code = 18;  // replaces a missing end date
    } else {
        set("regnum", Value());
        set("regtype", Value());
        set("regdate", Value());
    }

    // A code set above, or one the caller had already set, skips the insert.
    if (failure.code == 0)
        executeInsert(master, failure);
    return id;
}
