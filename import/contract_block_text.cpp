/*
 * Builds the text of one server-side "execute block" statement that checks and writes a contract's
 * agreement and its lines, or only the lines for an agreement already known. headerParams turns a
 * ContractBlockShape into the block's input parameters; contractBlockParams gives their names in
 * the same order for binding, and contractBlockTextParams names the width keys the shape must
 * carry. contractBlockText wraps the parameters, the local routines, the contract steps and one
 * lineSteps per line in a single-pass loop that returns one row of zv_ outputs. The stop_at input
 * makes the block leave after a chosen step: contract steps use 1 to 9, line k uses 100k+1 to
 * 100k+9.
 */
#include "import/contract_block_text.h"

#include "import/agreement_row.h"
#include "import/payment_schedule.h"

#include <QStringList>

namespace {

// The server's SQL dialect 1 knows no 64-bit integer: identifiers, codes and dates are INTEGER as
// in their columns, sums and INNs DOUBLE PRECISION as the program binds them.
const QString kInt = QStringLiteral("integer");
// Sums and INNs are declared with this type both as block inputs and in the routines' parameters,
// so values bound from the program keep their fractional or wide range.
const QString kDouble = QStringLiteral("double precision");

// The shape's width for that parameter name, defaulting to 1 when the shape has none; e.g. a width
// of 12 for "s_inn" gives "varchar(12) character set win1251".
QString text(const ContractBlockShape& shape, const QString& name)
{
    return QStringLiteral("varchar(%1) character set win1251").arg(shape.widths.value(name, 1));
}

// One declared parameter: its name and the SQL type text written after it.
struct Param {
    QString name, type;
};

// The agreement's values as the insert names them, with their types; the text ones carry the
// width of their "a_" parameter.
std::vector<Param> agreementParams()
{
    // The texts as their columns are: what was checked to fit them goes in as a statement of
    // its own would bind it, its collation included.
    const auto t = [](const char* n, const char* column) {
        return Param{QString::fromLatin1(n), QStringLiteral("type of column AGREEMENTS.") + QLatin1String(column)};
    };
    const auto i = [](const char* n) { return Param{QString::fromLatin1(n), kInt}; };
    const auto d = [](const char* n) { return Param{QString::fromLatin1(n), kDouble}; };
    // The order is the argument order of the execute procedure ZV_INSERT_AGREEMENT call in
    // contractSteps, which passes arguments by position: moving an entry here shifts every value
    // after it into the wrong parameter.
    return {i("id"),
            d("summ"),
            t("docnum", "DOCNUMBER"),
            i("docdate"),
            i("docstart"),
            i("docend"),
            i("supp_ref"),
            i("cust_ref"),
            i("supp_acc"),
            d("cust_inn"),
            d("supp_inn"),
            t("cust_kpp", "CLIENT_INN20"),
            t("supp_kpp", "EXECUTER_INN20"),
            t("cust_name", "CLIENT_NAME"),
            t("supp_name", "EXECUTER_NAME"),
            i("cust_acc"),
            i("inner_num"),
            d("summ2"),
            i("state"),
            t("subject", "PURPORTDOC"),
            i("locmod"),
            i("exreason"),
            i("budget"),
            t("regnum", "REESTRRECORDNUMBER"),
            t("regtype", "REGISTRYTYPECODE"),
            i("regdate")};
}

// The agreement values the program computes, bound as "a_<name>"; the others the block finds.
const QStringList& agreementBound()
{
    // These 16 names are bound by the caller; the other agreement values (id, supp_ref, cust_ref,
    // supp_acc, cust_acc, inner_num, summ2, state, exreason, budget) come from the block's
    // look-ups, generators, a_summ again or a constant. Built once on first use.
    static const QStringList names = QStringLiteral(
        "summ,docnum,docdate,docstart,docend,cust_inn,supp_inn,cust_kpp,supp_kpp,cust_name,supp_name,subject,"
        "locmod,regnum,regtype,regdate").split(u',');
    return names;
}

QString monthName(int m)
{
    // Zero-padded to two digits: 3 gives "MONTH03", matching the MONTH01 to MONTH12 names used
    // elsewhere.
    return QStringLiteral("MONTH%1").arg(m, 2, 10, QLatin1Char('0'));
}

// Joins "name type" pairs with a comma, newline and indent, e.g. "id integer,\n    summ double
// precision".
QString declarations(const std::vector<Param>& params)
{
    QStringList out;
    for (const Param& p : params)
        out << p.name + u' ' + p.type;
    return out.join(QStringLiteral(",\n    "));
}

QString insertAgreementRoutine()
{
    // The insert lines are joined by newlines and closed by a single ';' after the last one.
    return QStringLiteral("  declare procedure ZV_INSERT_AGREEMENT(\n    %1)\n  as\n  begin\n%2;\n  end\n")
        .arg(declarations(agreementParams()), agreementInsertLines().join(u'\n'));
}

// 28 parameters; their order is the positional argument order of the ZV_INSERT_LINE call in
// lineSteps: ID, the five codes, twelve months, SUMMA, EVENT, the facial account, the promise
// number, four quarters, agreement and budget.
QString insertLineRoutine()
{
    std::vector<Param> params{{QStringLiteral("ID"), kInt},  {QStringLiteral("KFSR"), kInt},
                              {QStringLiteral("KESR"), kInt}, {QStringLiteral("KVSR"), kInt},
                              {QStringLiteral("KCSR"), kInt}, {QStringLiteral("KVR"), kInt}};
    for (int m = 1; m <= 12; ++m)
        params.push_back({monthName(m), kDouble});
    params.push_back({QStringLiteral("SUMMA"), kDouble});
    params.push_back({QStringLiteral("EVENT"), kInt});
    params.push_back({QStringLiteral("FACIALACC_CLS"), kInt});
    params.push_back({QStringLiteral("INNERPROMISENUM"), kInt});
    for (int q = 1; q <= 4; ++q)
        params.push_back({QStringLiteral("QUARTER%1").arg(q), kDouble});
    params.push_back({QStringLiteral("AGREEMENTREF"), kInt});
    params.push_back({QStringLiteral("BUDGETREF"), kInt});

    // The values the insert takes twice, or as zero, as the program binds them.
    QStringList locals, sets;
    // The later-year sums and their deltas are not block inputs: each is declared with 0 so the
    // schedule insert can use it by name.
    for (const char* later : {"SUMMAYEAR2", "SUMMAYEAR3", "SUMMAYEAR4", "SUMMAOTHERYEARS"}) {
        locals << QStringLiteral("  declare %1 double precision = 0;").arg(QLatin1String(later));
        locals << QStringLiteral("  declare %1DELTA double precision = 0;").arg(QLatin1String(later));
    }
    // Each month's delta is set equal to its month value, so the insert writes the same amount in
    // both columns.
    for (int m = 1; m <= 12; ++m) {
        locals << QStringLiteral("  declare %1DELTA double precision;").arg(monthName(m));
        sets << QStringLiteral("    %1DELTA = %1;").arg(monthName(m));
    }
    for (int q = 1; q <= 4; ++q) {
        locals << QStringLiteral("  declare QUARTER%1DELTA double precision;").arg(q);
        sets << QStringLiteral("    QUARTER%1DELTA = QUARTER%1;").arg(q);
    }
    locals << QStringLiteral("  declare SUMMADELTA double precision;");
    sets << QStringLiteral("    SUMMADELTA = SUMMA;");
    // Local declarations go between "as" and "begin"; inside, the delta assignments run before the
    // schedule insert lines.
    return QStringLiteral("  declare procedure ZV_INSERT_LINE(\n    %1)\n  as\n%2\n  begin\n%3\n%4;\n  end\n")
        .arg(declarations(params), locals.join(u'\n'), sets.join(u'\n'), paymentScheduleInsertLines().join(u'\n'));
}

// A line's look-ups in the order of the statement-by-statement transfer; `stop` as stop_at's
// step within the line.
QString lineLookupsRoutine()
{
    // code starts at -1, so leaving through a stop returns -1, which lineSteps turns into a failed
    // line. Lookup codes: 13 KVSR, 15 KVR, 16 KESR, 17 FACT (only when a fact code is given), 22
    // no facial account of the customer. A KCSR code matching other than one row falls back to the
    // row with code '0000000000', after presetting 0; it is not a failure. Exactly one facial
    // account replaces acc; several keep acc_in.
    return QStringLiteral(
               "  declare procedure ZV_LINE_LOOKUPS(stop integer, kvsr_code integer,\n"
               "    kcsr_code type of column KCSR.CODE, kvr_code integer, kesr_code type of column KESR.CODE,\n"
               "    fact_code type of column FACT.CODE, agn integer, ls_code integer, acc_in integer)\n"
               "    returns (code integer, kvsr integer, kcsr integer, kvr integer, kesr integer, event integer,\n"
               "      acc integer)\n"
               "  as\n"
               "    declare n integer;\n"
               "    declare id integer;\n"
               "  begin\n"
               "    code = -1;\n"
               "    acc = acc_in;\n"
               "    if (stop = 1) then exit;\n"
               "    select count(*), max(ID) from KVSR where CODE = :kvsr_code into :n, :kvsr;\n"
               "    if (n <> 1) then begin code = 13; exit; end\n"
               "    if (stop = 2) then exit;\n"
               "    select count(*), max(ID) from KCSR where CODE = :kcsr_code into :n, :kcsr;\n"
               "    if (n <> 1) then begin\n"
               "      kcsr = 0;\n"
               "      select first 1 ID from KCSR where CODE = '0000000000' into :kcsr;\n"
               "    end\n"
               "    if (stop = 3) then exit;\n"
               "    select count(*), max(ID) from KVR where CODE = :kvr_code into :n, :kvr;\n"
               "    if (n <> 1) then begin code = 15; exit; end\n"
               "    if (stop = 4) then exit;\n"
               "    select count(*), max(ID) from KESR where CODE = :kesr_code into :n, :kesr;\n"
               "    if (n <> 1) then begin code = 16; exit; end\n"
               "    if (stop = 5) then exit;\n"
               "    if (fact_code is not null) then begin\n"
               "      select count(*), max(ID) from FACT where CODE = :fact_code into :n, :event;\n"
               "      if (n <> 1) then begin code = 17; exit; end\n"
               "    end\n"
               "    if (stop = 6) then exit;\n"
               "    select count(*), max(A.ID) from facialacc_cls A where A.org_ref = :agn and A.ID = :ls_code\n"
               "      into :n, :id;\n"
               "    if (n = 0) then begin code = 22; exit; end\n"
               "    if (n = 1) then acc = id;\n"
               "    code = 0;\n"
               "  end\n");
}

// Before anything else, and so before anything is locked or drawn: whether a text is longer
// than the column it is compared with or written to. Statement by statement, the server refuses
// such a value in words of its own, which this statement would not repeat: the contract is then
// written that way instead (zv_code -3).
QString widthCheck()
{
    // One width test: a value expression compared with the length recorded for a table column.
    struct Check {
        const char* value;
        const char* table;
        const char* column;
    };
    // The octet_length entries measure bound texts in bytes; the longest_ entries are integers the
    // caller binds, the length of the longest code of that kind among the lines.
    static const Check checks[] = {
        {"octet_length(:s_inn)", "ORGANIZATIONS", "INN"},          {"octet_length(:s_kpp)", "ORGANIZATIONS", "INN20"},
        {"octet_length(:s_acc)", "ORG_ACCOUNTS", "ACC"},           {"octet_length(:c_inn)", "ORGANIZATIONS", "INN"},
        {"octet_length(:c_kpp)", "ORGANIZATIONS", "INN20"},        {"octet_length(:reason)", "PROTOCOLREASON", "NAME"},
        {"octet_length(:a_docnum)", "AGREEMENTS", "DOCNUMBER"},    {"octet_length(:a_cust_kpp)", "AGREEMENTS", "CLIENT_INN20"},
        {"octet_length(:a_supp_kpp)", "AGREEMENTS", "EXECUTER_INN20"},
        {"octet_length(:a_cust_name)", "AGREEMENTS", "CLIENT_NAME"},
        {"octet_length(:a_supp_name)", "AGREEMENTS", "EXECUTER_NAME"},
        {"octet_length(:a_subject)", "AGREEMENTS", "PURPORTDOC"},
        {"octet_length(:a_regnum)", "AGREEMENTS", "REESTRRECORDNUMBER"},
        {"octet_length(:a_regtype)", "AGREEMENTS", "REGISTRYTYPECODE"},
        {":longest_kcsr", "KCSR", "CODE"},                         {":longest_kesr", "KESR", "CODE"},
        {":longest_fact", "FACT", "CODE"},
    };
    // The tests are joined with "or": any one value too long sets zv_code -3 and leaves before
    // stop_at 1 is even checked.
    QStringList conditions;
    for (const Check& c : checks)
        conditions << QStringLiteral("%1 > ZV_WIDTH('%2', '%3')")
                          .arg(QLatin1String(c.value), QLatin1String(c.table), QLatin1String(c.column));
    // After the check, the look-up texts are copied into locals typed as their columns, so the
    // look-ups compare values of the columns' own type and collation.
    return QStringLiteral("  if (%1) then begin zv_code = -3; leave; end\n"
                          // The look-ups' values as their columns are, their collations included.
                          "  s_inn_c = s_inn;\n  s_kpp_c = s_kpp;\n  s_acc_c = s_acc;\n"
                          "  c_inn_c = c_inn;\n  c_kpp_c = c_kpp;\n  reason_c = reason;\n")
        .arg(conditions.join(QStringLiteral("\n      or ")));
}

// Reads the field length the system tables hold for a table's column; the width check compares
// byte lengths against it.
QString widthRoutine()
{
    return QStringLiteral(
        "  declare function ZV_WIDTH(rel varchar(31), fld varchar(31)) returns integer\n"
        "  as\n"
        "  begin\n"
        "    return (select F.RDB$FIELD_LENGTH from RDB$RELATION_FIELDS R\n"
        "      join RDB$FIELDS F on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE\n"
        "      where R.RDB$RELATION_NAME = :rel and R.RDB$FIELD_NAME = :fld);\n"
        "  end\n");
}

// Codes: 7 or 8 for no or several supplier rows, 10 or 11 for the customer, 12 for the current
// budget of the year; an unmatched reason only leaves exreason null. The locking select then holds
// the customer's row and looks for a not-deleted agreement with the same INNs, date and trimmed
// number; one found returns its ID, inner number and sum with code -2 before any generator is
// drawn. Otherwise the agreement ID and inner number are drawn and the agreement inserted.
QString contractSteps()
{
    return widthCheck() + QStringLiteral(
        "  if (stop_at = 1) then leave;\n"
        "  select count(*), max(T.id), max(A.id) from organizations T\n"
        "    left outer join org_accounts A on A.org_ref = T.ID\n"
        "    where T.inn = :s_inn_c and T.INN20 = :s_kpp_c and A.acc = :s_acc_c and A.closed = 0\n"
        "    into :n, :supp_ref, :supp_acc;\n"
        "  if (n = 0) then begin zv_code = 7; leave; end\n"
        "  if (n > 1) then begin zv_code = 8; leave; end\n"
        "  if (stop_at = 2) then leave;\n"
        "  select count(*), max(T.id), max(A.id) from organizations T\n"
        "    left outer join facialacc_cls A on A.org_ref = T.ID\n"
        "    where T.inn = :c_inn_c and T.INN20 = :c_kpp_c and A.ID = :c_facial\n"
        "    into :n, :zv_agn, :zv_acc;\n"
        "  if (n = 0) then begin zv_code = 10; leave; end\n"
        "  if (n > 1) then begin zv_code = 11; leave; end\n"
        "  if (stop_at = 3) then leave;\n"
        "  select count(*), max(ID) from PROTOCOLREASON where NAME = :reason_c into :n, :exreason;\n"
        "  if (n <> 1) then exreason = null;\n"
        "  if (stop_at = 4) then leave;\n"
        "  select count(*), max(ID) from BUDGETS_S where AYEAR = :budget_year and CURRENTBUDGET = 1\n"
        "    into :n, :zv_budget;\n"
        "  if (n <> 1) then begin zv_code = 12; leave; end\n"
        "  if (stop_at = 5) then leave;\n"
        // The lock of the customer's row, and the agreement another program may have written.
        "  select O.ID,\n"
        "      (select first 1 A.ID from AGREEMENTS A\n"
        "        where A.CLIENT_INN = :lk_cust_inn and A.EXECUTER_INN = :lk_supp_inn\n"
        "          and A.AGREEMENTDATE = :lk_docdate and A.ISDELETED = 0\n"
        "          and trim(A.DOCNUMBER) = cast(:lk_docnum as varchar(8191))\n"
        "        order by A.ID)\n"
        "    from ORGANIZATIONS O where O.ID = :zv_agn with lock into :locked, :zv_found;\n"
        "  if (zv_found is not null) then begin\n"
        "    select INNERNUMBER, SUMMA from AGREEMENTS where ID = :zv_found into :zv_found_inner, :zv_found_summa;\n"
        "    zv_code = -2;\n"
        "    leave;\n"
        "  end\n"
        "  if (stop_at = 6) then leave;\n"
        "  zv_agreement = gen_id(g_Shared, 1);\n"
        "  if (stop_at = 7) then leave;\n"
        "  inner_num = gen_id(g_agreementnumber, 1);\n"
        "  if (stop_at = 8) then leave;\n"
        "  execute procedure ZV_INSERT_AGREEMENT(:zv_agreement, :a_summ, :a_docnum, :a_docdate, :a_docstart,\n"
        "    :a_docend, :supp_ref, :zv_agn, :supp_acc, :a_cust_inn, :a_supp_inn, :a_cust_kpp, :a_supp_kpp,\n"
        "    :a_cust_name, :a_supp_name, :zv_acc, :inner_num, :a_summ, 250401, :a_subject, :a_locmod,\n"
        "    :exreason, :zv_budget, :a_regnum, :a_regtype, :a_regdate);\n"
        "  if (stop_at = 9) then leave;\n");
}

// Line k's inputs are prefixed ":l<k>_". For k = 2, ZV_LINE_LOOKUPS gets stop_at - 200, so stop_at
// 203 stops it after the KCSR look-up with code -1; 207, 208 and 209 stop before the line ID,
// before the promise number and before the insert. Every exit sets zv_line = 2. zv_acc is both
// passed in and returned, so a facial account found for one line carries to the next lines and to
// the output.
QString lineSteps(int k)
{
    const QString l = QStringLiteral(":l%1_").arg(k);
    QStringList months, quarters;
    for (int m = 1; m <= 12; ++m)
        months << l + QStringLiteral("m%1").arg(m, 2, 10, QLatin1Char('0'));
    for (int q = 1; q <= 4; ++q)
        quarters << l + QStringLiteral("q%1").arg(q);
    return QStringLiteral(
               "  execute procedure ZV_LINE_LOOKUPS(:stop_at - %1, %2kvsr, %2kcsr, %2kvr, %2kesr, %2fact, :zv_agn,\n"
               "    %2ls, :zv_acc) returning_values :code, :kvsr, :kcsr, :kvr, :kesr, :event, :zv_acc;\n"
               "  if (code <> 0) then begin zv_code = code; zv_line = %3; leave; end\n"
               "  if (stop_at = %4) then begin zv_line = %3; leave; end\n"
               "  line_id = gen_id(g_Shared, 1);\n"
               "  if (stop_at = %5) then begin zv_line = %3; leave; end\n"
               "  promise = gen_id(g_budgetpromisenumber, 1);\n"
               "  if (stop_at = %6) then begin zv_line = %3; leave; end\n"
               "  execute procedure ZV_INSERT_LINE(:line_id, %2kfsr, :kesr, :kvsr, :kcsr, :kvr,\n"
               "    %7, %2y, :event, :zv_acc, :promise,\n"
               "    %8, :zv_agreement, :zv_budget);\n")
        .arg(100 * k)
        .arg(l)
        .arg(k)
        .arg(100 * k + 7)
        .arg(100 * k + 8)
        .arg(100 * k + 9)
        .arg(months.join(QStringLiteral(", ")), quarters.join(QStringLiteral(", ")));
}

// stop_at comes first, then the contract inputs or the four known IDs, then each line's inputs;
// contractBlockParams and contractBlockText both read this same list, so the header and the bound
// names stay in step.
std::vector<Param> headerParams(const ContractBlockShape& shape)
{
    std::vector<Param> params{{QStringLiteral("stop_at"), kInt}};
    const auto t = [&](const QString& n) { params.push_back({n, text(shape, n)}); };
    const auto i = [&](const QString& n) { params.push_back({n, kInt}); };
    const auto d = [&](const QString& n) { params.push_back({n, kDouble}); };
    if (shape.withContract) {
        for (const char* n : {"s_inn", "s_kpp", "s_acc", "c_inn", "c_kpp"})
            t(QString::fromLatin1(n));
        i(QStringLiteral("c_facial"));
        t(QStringLiteral("reason"));
        i(QStringLiteral("budget_year"));
        d(QStringLiteral("lk_cust_inn"));
        d(QStringLiteral("lk_supp_inn"));
        i(QStringLiteral("lk_docdate"));
        t(QStringLiteral("lk_docnum"));
        for (const char* n : {"longest_kcsr", "longest_kesr", "longest_fact"})
            i(QString::fromLatin1(n));
        // Wide enough for any value: one longer than its column is found by the block itself.
        for (const Param& p : agreementParams())
            if (agreementBound().contains(p.name))
                params.push_back({QStringLiteral("a_") + p.name, p.type.startsWith(QLatin1String("type of"))
                                                                      ? text(shape, QStringLiteral("a_") + p.name)
                                                                      : p.type});
    } else {
        // Without a contract the caller supplies the customer, its account, the agreement and the
        // budget; the body copies them into the zv_ outputs that the line steps use.
        for (const char* n : {"agn", "acc", "agreement", "budget"})
            i(QString::fromLatin1(n));
    }
    // The KCSR, KESR and FACT codes of every line share the single width under "code".
    const QString code = text(shape, QStringLiteral("code"));
    for (int k = 1; k <= shape.lines; ++k) {
        const QString l = QStringLiteral("l%1_").arg(k);
        i(l + QStringLiteral("kvsr"));
        i(l + QStringLiteral("kfsr"));
        params.push_back({l + QStringLiteral("kcsr"), code});
        i(l + QStringLiteral("kvr"));
        params.push_back({l + QStringLiteral("kesr"), code});
        params.push_back({l + QStringLiteral("fact"), code});
        i(l + QStringLiteral("ls"));
        for (int m = 1; m <= 12; ++m)
            d(l + QStringLiteral("m%1").arg(m, 2, 10, QLatin1Char('0')));
        d(l + QStringLiteral("y"));
        for (int q = 1; q <= 4; ++q)
            d(l + QStringLiteral("q%1").arg(q));
    }
    return params;
}

}  // namespace

// Names in header order, for binding each block input by name.
QStringList contractBlockParams(const ContractBlockShape& shape)
{
    QStringList names;
    for (const Param& p : headerParams(shape))
        names << p.name;
    return names;
}

// Exactly the keys text() looks up in shape.widths for this block: the look-up texts, lk_docnum,
// the eight bound agreement texts and "code". A key the shape lacks gives width 1.
const QStringList& contractBlockTextParams()
{
    static const QStringList names = QStringLiteral(
        "s_inn,s_kpp,s_acc,c_inn,c_kpp,reason,lk_docnum,a_docnum,a_cust_kpp,a_supp_kpp,a_cust_name,a_supp_name,"
        "a_subject,a_regnum,a_regtype,code").split(u',');
    return names;
}

// Each header entry reads "name type = :name", so every block input is taken from the statement
// parameter of the same name.
QString contractBlockText(const ContractBlockShape& shape)
{
    QStringList header;
    for (const Param& p : headerParams(shape))
        header << QStringLiteral("  %1 %2 = :%1").arg(p.name, p.type);

    QString body;
    if (shape.withContract) {
        body = contractSteps();
    } else {
        body = QStringLiteral("  zv_agn = agn;\n  zv_acc = acc;\n  zv_agreement = agreement;\n  zv_budget = budget;\n");
    }
    for (int k = 1; k <= shape.lines; ++k)
        body += lineSteps(k);

    // The column-typed locals (%6) are declared before the local routines (%2 to %4). zv_code is
    // -1 until every step has passed; a step that fails or stops sets its code and leaves the
    // loop, and suspend then returns the one row of outputs either way.
    return QStringLiteral("execute block (\n%1)\n"
                          "returns (zv_code integer, zv_line integer, zv_agreement integer, zv_found integer,\n"
                          "  zv_found_inner integer, zv_found_summa double precision, zv_agn integer, zv_acc integer,\n"
                          "  zv_budget integer)\n"
                          "as\n"
                          "  declare n integer;\n"
                          "  declare code integer;\n"
                          "  declare supp_ref integer;\n"
                          "  declare supp_acc integer;\n"
                          "  declare exreason integer;\n"
                          "  declare locked integer;\n"
                          "  declare inner_num integer;\n"
                          "  declare kvsr integer;\n"
                          "  declare kcsr integer;\n"
                          "  declare kvr integer;\n"
                          "  declare kesr integer;\n"
                          "  declare event integer;\n"
                          "  declare line_id integer;\n"
                          "  declare promise integer;\n"
                          "%6"
                          "%2%3%4"
                          "begin\n"
                          "  zv_code = -1;\n"
                          // One pass: a step that ends the statement leaves it, and the one row
                          // of outputs follows.
                          "  while (1 = 1) do\n"
                          "  begin\n"
                          "%5"
                          "  zv_code = 0;\n"
                          "  leave;\n"
                          "  end\n"
                          "  suspend;\n"
                          "end")
        .arg(header.join(QStringLiteral(",\n")),
             shape.withContract ? widthRoutine() + insertAgreementRoutine() : QString(),
             shape.lines > 0 ? lineLookupsRoutine() : QString(),
             shape.lines > 0 ? insertLineRoutine() : QString(), body,
             shape.withContract ? QStringLiteral("  declare s_inn_c type of column ORGANIZATIONS.INN;\n"
                                                 "  declare s_kpp_c type of column ORGANIZATIONS.INN20;\n"
                                                 "  declare s_acc_c type of column ORG_ACCOUNTS.ACC;\n"
                                                 "  declare c_inn_c type of column ORGANIZATIONS.INN;\n"
                                                 "  declare c_kpp_c type of column ORGANIZATIONS.INN20;\n"
                                                 "  declare reason_c type of column PROTOCOLREASON.NAME;\n")
                                : QString());
}
