#include "import/contract_statement.h"

#include "common/win1251.h"
#include "import/agreement_row.h"
#include "import/contract_block_text.h"
#include "import/contract_parties.h"
#include "import/contract_reader.h"
#include "import/customer_lock.h"
#include "import/import_log.h"
#include "import/insert_guard.h"
#include "vws/doc_reader.h"
#include "zorvdb/db_error.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <exception>
#include <vector>

using namespace zorvdb;

namespace {

// The longest text the connection binds (a VARCHAR's limit); a longer one is refused before it
// is sent, in the same words as a statement of its own refuses it.
constexpr int kMaxVarying = 32765;

// A text parameter's capacity: generous and fixed for the values of every day, so that one text
// serves a whole run; a longer value gets the next power of two (and a text of its own).
constexpr int kLookupWidth = 256;
constexpr int kAgreementWidth = 2048;

QString tooLongText()
{
    return QStringLiteral("Текст параметра длиннее %1 байт").arg(kMaxVarying);
}

Value wire(const QString& text)
{
    if (toWin1251(text).size() > kMaxVarying)
        throw DbError(tooLongText());
    return Value(text);
}

// Where the statement hands over to the program: step `step` of the contract (line 0) or of its
// line `line` (1-based over the whole contract). Step numbers as in contract_block_text.h.
struct Position {
    int line = 0;
    int step = 0;
};

// How the contract ends at that position when the server has not failed it before.
struct Outcome {
    enum Kind { Complete, Failure, Error, Refused } kind = Complete;
    FailureState failure;      // Failure: the code and detail as the old order sets them
    std::exception_ptr error;  // Error: thrown on; Refused: the agreement insert's refusal
};

struct LinePlan {
    QHash<QString, Value> params;  // by name without its "l<k>_" prefix
    QString dirrecip, expType, econClass, fact, ls;  // what the failure details name
};

struct Plan {
    Position stop;  // step 0: none
    Outcome outcome;
    QHash<QString, Value> contract;
    std::vector<LinePlan> lines;  // those the program read, up to the stop
    int lineCount = 0;            // of the document
    QString supplierDetail, customerDetail;
};

// The program's own part of the contract, in the order of the statement-by-statement transfer
// (contract_parties.cpp, customer_lock.cpp, agreement_row.cpp, payment_schedule.cpp): every
// value read and converted, up to the first outcome that needs no server.
class Planner {
public:
    Planner(pugi::xml_node element, int year, bool look) : element_(element), year_(year), look_(look) {}

    Plan run()
    {
        // Counted without reading: the statement's text depends on it before anything is read.
        if (const pugi::xml_node specs = element_.child("SPECS"))
            plan_.lineCount = int(std::distance(specs.children().begin(), specs.children().end()));
        try {
            if (contract())
                lines();
        } catch (...) {
            plan_.stop = at_;
            plan_.outcome = {Outcome::Error, {}, std::current_exception()};
        }
        return std::move(plan_);
    }

private:
    // False: the contract stops here.
    bool fail(int code, const QString& detail = QString())
    {
        plan_.stop = at_;
        plan_.outcome = {Outcome::Failure, FailureState{code, detail}, {}};
        return false;
    }
    void set(const char* name, const Value& v) { plan_.contract.insert(QString::fromLatin1(name), v); }

    bool contract()
    {
        const ContractReader c(element_);
        at_ = {0, 1};
        {
            const ElementValue inn = c.value("SUPP_INN");
            const ElementValue kpp = c.value("SUPP_KPP");
            const ElementValue acc = c.value("SUPP_ACC");
            plan_.supplierDetail = partyDetail(inn, kpp, QStringLiteral(" р/счет "), acc);
            if (!inn)
                return fail(4);
            if (!acc)
                return fail(5);
            if (!fitsWin1251(*inn) || (kpp && !fitsWin1251(*kpp)) || !fitsWin1251(*acc))
                return fail(7, plan_.supplierDetail);
            // An empty KPP compares as the empty literal the look-up has always written.
            set("s_inn", wire(*inn));
            set("s_kpp", wire(kpp.value_or(QString())));
            set("s_acc", wire(*acc));
        }
        at_ = {0, 2};
        {
            const ElementValue inn = c.value("CUST_INN");
            const ElementValue kpp = c.value("CUST_KPP");
            const ElementValue acc = c.value("CUST_ACC");
            plan_.customerDetail = partyDetail(inn, kpp, QStringLiteral(" л/счет "), acc);
            if (!inn)
                return fail(9);
            if (!acc)
                return fail(20);
            if (!fitsWin1251(*inn) || (kpp && !fitsWin1251(*kpp)) || !fitsWin1251(*acc))
                return fail(10, plan_.customerDetail);
            set("c_facial", qint64(decimalInt32(*acc, QStringLiteral("лицевой счет"))));
            set("c_inn", wire(*inn));
            set("c_kpp", wire(kpp.value_or(QString())));
        }
        at_ = {0, 3};
        set("reason", Value());
        if (const ElementValue point = c.value("EXCOREASON"); point && fitsWin1251(protocolReasonName(*point)))
            set("reason", wire(protocolReasonName(*point)));
        at_ = {0, 4};
        set("budget_year", qint64(year_));
        at_ = {0, 5};
        const std::optional<WrittenAgreementKey> key = look_ ? writtenAgreementKey(element_) : std::nullopt;
        set("lk_cust_inn", key ? Value(double(key->customerInn)) : Value());
        set("lk_supp_inn", key ? Value(double(key->supplierInn)) : Value());
        set("lk_docdate", key ? Value(qint64(key->date)) : Value());
        set("lk_docnum", key ? Value(key->number) : Value());

        // The agreement row: its ID is drawn before anything is read, its inner number after the
        // customer's personal account.
        at_ = {0, 7};
        int code = 0;
        const double summ = summValue(c.value("DOC_SUMM"), QStringLiteral("DOC_SUMM"));
        set("a_summ", summ);
        set("a_docnum", c.text("DOC_NUMBER"));
        set("a_docdate", qint64(get_zorv_date(c.value("DOC_DATE"), QStringLiteral("DOC_DATE"))));
        set("a_docstart", qint64(get_zorv_date(c.value("DATE_FROM"), QStringLiteral("DATE_FROM"))));
        set("a_docend", Value());
        if (const ElementValue end = c.value("DATE_TO"))
            set("a_docend", qint64(get_zorv_date(end, QStringLiteral("DATE_TO"))));
        else
            code = 3;
        set("a_cust_inn", double(decimalInt64(c.text("CUST_INN"), QStringLiteral("CUST_INN"))));
        set("a_supp_inn", double(decimalInt64(c.text("SUPP_INN"), QStringLiteral("SUPP_INN"))));
        const ElementValue custKpp = c.value("CUST_KPP");
        const ElementValue suppKpp = c.value("SUPP_KPP");
        set("a_cust_kpp", custKpp ? Value(*custKpp) : Value());
        set("a_supp_kpp", suppKpp ? Value(*suppKpp) : Value());
        set("a_cust_name", c.text("CUST_NAME"));
        set("a_supp_name", c.text("SUPP_NAME"));
        at_ = {0, 8};
        set("a_subject", c.text("DOC_SUBJ"));
        set("a_locmod", qint64(get_ib_loc_mod(c.text("LOCMOD"))));
        set("a_regnum", Value());
        set("a_regtype", Value());
        set("a_regdate", Value());
        if (const ElementValue regNumber = c.value("REGISRT_NUMB")) {
            set("a_regnum", *regNumber);
            set("a_regtype", QStringLiteral("02"));
            if (const ElementValue regDate = c.value("REG_DATE"))
                set("a_regdate", qint64(get_zorv_date(regDate, QStringLiteral("REG_DATE"))));
            else
                code = 18;  // replaces a missing end date
        }
        if (code != 0)
            return fail(code);
        if (std::exception_ptr refusal = insertRefusal()) {
            plan_.stop = at_;
            plan_.outcome = {Outcome::Refused, {}, refusal};
            // Never sent: the statement stops before the insert.
            for (auto& v : plan_.contract)
                if (v.kind() == Value::Kind::Text && (!fitsWin1251(v.toString()) || toWin1251(v.toString()).size() > kMaxVarying))
                    v = Value();
            return false;
        }
        at_ = {0, 9};
        requiredChild(element_, "SPECS");
        return true;
    }

    // What the connection would refuse of the agreement insert's texts before sending it, as its
    // own statement words it: a character WIN1251 cannot hold, then a text too long, each the
    // first in the insert's order.
    std::exception_ptr insertRefusal() const
    {
        static const char* const texts[] = {"docnum", "cust_kpp", "supp_kpp", "cust_name", "supp_name",
                                            "subject", "regnum", "regtype"};
        const QString sql = agreementInsertLines().join(u'\n');
        for (const char* name : texts) {
            const Value v = plan_.contract.value(QStringLiteral("a_") + QLatin1String(name));
            if (v.isNull())
                continue;
            try {
                toWin1251(v.toString());
            } catch (const AppError& e) {
                return std::make_exception_ptr(
                    DbError(QStringLiteral("Параметр «%1»: %2").arg(QLatin1String(name), e.text())));
            }
        }
        for (const char* name : texts) {
            const Value v = plan_.contract.value(QStringLiteral("a_") + QLatin1String(name));
            if (!v.isNull() && toWin1251(v.toString()).size() > kMaxVarying)
                return std::make_exception_ptr(DbError(tooLongText()));
        }
        return {};
    }

    void lines()
    {
        int k = 0;
        for (pugi::xml_node node : requiredChild(element_, "SPECS").children()) {
            ++k;
            plan_.lines.emplace_back();
            if (!line(ContractReader(node), k, plan_.lines.back()))
                return;
        }
    }

    bool line(const ContractReader& line, int k, LinePlan& p)
    {
        const auto set = [&p](const char* name, const Value& v) { p.params.insert(QString::fromLatin1(name), v); };
        at_ = {k, 1};
        const ElementValue dirrecip = line.value("DIRRECIP");
        const QString kvsrCode = asText(dirrecip, "DIRRECIP");
        p.dirrecip = *dirrecip;
        if (!fitsWin1251(kvsrCode))
            return fail(13, *dirrecip);
        set("kvsr", qint64(decimalInt32(kvsrCode, QStringLiteral("DIRRECIP"))));

        at_ = {k, 2};
        set("kfsr", qint64(decimalInt32(line.text("FUNCLASS"), QStringLiteral("FUNCLASS"))));
        // An unknown target article falls back to the "0000000000" row; one the code page cannot
        // hold is unknown.
        const QString purpArticle = line.text("PURPARTICLE");
        set("kcsr", fitsWin1251(purpArticle) ? wire(purpArticle) : Value());

        at_ = {k, 3};
        p.expType = line.text("EXPTYPE");
        if (!fitsWin1251(p.expType))
            return fail(15, p.expType);
        set("kvr", qint64(decimalInt32(p.expType, QStringLiteral("EXPTYPE"))));

        at_ = {k, 4};
        p.econClass = line.text("ECONCLASS");
        if (!fitsWin1251(p.econClass))
            return fail(16, p.econClass);
        set("kesr", wire(p.econClass));

        at_ = {k, 5};
        set("fact", Value());  // null: no event code, no look-up
        if (const ElementValue code = line.value("BFPURPCODE")) {
            p.fact = *code;
            const QString looked = QString(*code).remove(u'.');
            if (!fitsWin1251(looked))
                return fail(17, *code);
            set("fact", wire(looked));
        }

        at_ = {k, 6};
        const ElementValue custLs = line.value("CUST_LS");
        if (!custLs)
            return fail(21);
        p.ls = QStringLiteral("л/счет ") + *custLs;
        if (!fitsWin1251(*custLs))
            return fail(22, p.ls);
        set("ls", qint64(decimalInt32(*custLs, QStringLiteral("лицевой счет"))));

        // All seventeen sums are read before anything is drawn; the months and the year are
        // converted after the line's ID is drawn, the quarters after its promise number.
        at_ = {k, 7};
        ElementValue months[12], quarters[4];
        for (int m = 0; m < 12; ++m)
            months[m] = line.value(QByteArray("M" + QByteArray::number(m + 1) + "_SUM").constData());
        for (int q = 0; q < 4; ++q)
            quarters[q] = line.value(QByteArray("Q" + QByteArray::number(q + 1) + "_SUM").constData());
        const ElementValue yearSum = line.value("YEAR_SUM");
        at_ = {k, 8};
        for (int m = 0; m < 12; ++m)
            p.params.insert(QStringLiteral("m%1").arg(m + 1, 2, 10, QLatin1Char('0')),
                            summValue(months[m], QStringLiteral("M%1_SUM").arg(m + 1)));
        set("y", summValue(yearSum, QStringLiteral("YEAR_SUM")));
        at_ = {k, 9};
        for (int q = 0; q < 4; ++q)
            p.params.insert(QStringLiteral("q%1").arg(q + 1),
                            summValue(quarters[q], QStringLiteral("Q%1_SUM").arg(q + 1)));
        return true;
    }

    const pugi::xml_node element_;
    const int year_;
    const bool look_;
    Position at_;
    Plan plan_;
};

int widthFor(const Value& v, int floor)
{
    if (v.kind() != Value::Kind::Text)
        return floor;
    const int bytes = int(toWin1251(v.toString()).size());
    return std::max(floor, int(std::bit_ceil(unsigned(std::max(bytes, 1)))));
}

// The lines a statement carries: `first` (1-based) and how many.
struct Group {
    int first = 1;
    int count = 0;
};

// The statement of group `group`, its parameters bound; `carried` is what the one before it
// returned (agn, acc, agreement, budget).
void setUp(Query& q, const Plan& plan, const Group& group, bool withContract, const QHash<QString, Value>& carried)
{
    ContractBlockShape shape{withContract, group.count, {}};
    QHash<QString, Value> params;
    params.insert(QStringLiteral("stop_at"), qint64(0));
    if (withContract) {
        for (auto it = plan.contract.cbegin(); it != plan.contract.cend(); ++it)
            params.insert(it.key(), it.value());
    } else {
        for (auto it = carried.cbegin(); it != carried.cend(); ++it)
            params.insert(it.key(), it.value());
    }
    static const QStringList lineParams = [] {
        QStringList names{QStringLiteral("kvsr"), QStringLiteral("kfsr"), QStringLiteral("kcsr"),
                          QStringLiteral("kvr"),  QStringLiteral("kesr"), QStringLiteral("fact"),
                          QStringLiteral("ls"),   QStringLiteral("y")};
        for (int m = 1; m <= 12; ++m)
            names << QStringLiteral("m%1").arg(m, 2, 10, QLatin1Char('0'));
        for (int q = 1; q <= 4; ++q)
            names << QStringLiteral("q%1").arg(q);
        return names;
    }();
    int codeWidth = kLookupWidth;
    for (int k = 1; k <= group.count; ++k) {
        const size_t index = size_t(group.first + k - 2);
        const LinePlan* line = index < plan.lines.size() ? &plan.lines[index] : nullptr;
        for (const QString& name : lineParams) {
            const Value v = line ? line->params.value(name) : Value();
            params.insert(QStringLiteral("l%1_").arg(k) + name, v);
            codeWidth = std::max(codeWidth, widthFor(v, kLookupWidth));
        }
    }
    for (const QString& name : contractBlockTextParams()) {
        if (name == QLatin1String("code"))
            shape.widths.insert(name, codeWidth);
        else
            shape.widths.insert(name, widthFor(params.value(name), name.startsWith(QLatin1String("a_")) ? kAgreementWidth
                                                                                                         : kLookupWidth));
    }
    if (withContract) {
        // The longest of each code over the whole contract: its first statement checks them all.
        for (const char* code : {"kcsr", "kesr", "fact"}) {
            int longest = 0;
            for (const LinePlan& line : plan.lines) {
                const Value v = line.params.value(QString::fromLatin1(code));
                if (v.kind() == Value::Kind::Text)
                    longest = std::max(longest, int(toWin1251(v.toString()).size()));
            }
            params.insert(QStringLiteral("longest_") + QLatin1String(code), qint64(longest));
        }
    }
    // Where this statement hands over to the program, in its own numbering.
    if (plan.stop.step != 0) {
        if (plan.stop.line == 0 && withContract)
            params.insert(QStringLiteral("stop_at"), qint64(plan.stop.step));
        else if (plan.stop.line >= group.first && plan.stop.line < group.first + group.count)
            params.insert(QStringLiteral("stop_at"), qint64(100 * (plan.stop.line - group.first + 1) + plan.stop.step));
    }

    q.sqlClear();
    q.sqlAdd(contractBlockText(shape));
    // What the program did not read, the statement does not reach: null.
    for (const QString& name : contractBlockParams(shape))
        q.setParam(name, params.value(name));
}

// The block's own position lines ("At block line: ...", "At sub procedure '...' line: ...")
// follow the server's message in its error; the message is what the contract's outcome shows,
// as a statement of its own gets it. A trigger's position, part of the message, stays.
const QRegularExpression& blockPositionLine()
{
    static const QRegularExpression re(
        QStringLiteral("^-?At (block|sub procedure '[A-Z_]+') line: \\d+, col: \\d+$"));
    return re;
}

bool raisedByInsert(const DbError& e)
{
    const QString text = e.text();
    return std::any_of(std::begin(kContractInsertRoutines), std::end(kContractInsertRoutines), [&](const char* name) {
        return text.contains(QStringLiteral("At sub procedure '%1' line:").arg(QLatin1String(name)));
    });
}

DbError withoutBlockPositions(const DbError& e)
{
    QStringList kept;
    for (const QString& line : e.text().split(u'\n'))
        if (!blockPositionLine().match(line).hasMatch())
            kept << line;
    return DbError(kept.join(u'\n'), e.cause(), e.updateConflict());
}

// The outcome the program found for itself, now that the server has reached its position.
void apply(const Outcome& outcome, FailureState& failure)
{
    switch (outcome.kind) {
    case Outcome::Complete:
        return;
    case Outcome::Failure:
        failure = outcome.failure;
        return;
    case Outcome::Refused:
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception& e) {
            recordFailure(e, failure);
        }
        return;
    case Outcome::Error:
        std::rethrow_exception(outcome.error);
    }
}

QString lineDetail(const LinePlan& line, int code)
{
    switch (code) {
    case 13:
        return line.dirrecip;
    case 15:
        return line.expType;
    case 16:
        return line.econClass;
    case 17:
        return line.fact;
    case 22:
        return line.ls;
    default:
        return QString();
    }
}

}  // namespace

ContractWritten writeContractAtOnce(Database& db, Transaction& tra, pugi::xml_node element, int year, bool look,
                                    FailureState& failure)
{
    const Plan plan = Planner(element, year, look).run();
    ContractWritten written;
    // Found before the first statement: the server is not asked.
    if (plan.stop.line == 0 && plan.stop.step == 1) {
        apply(plan.outcome, failure);
        return written;
    }

    Query q(db, tra);
    QHash<QString, Value> carried;
    const int groups = std::max(1, (plan.lineCount + kLinesPerStatement - 1) / kLinesPerStatement);
    for (int g = 0; g < groups; ++g) {
        const Group group{g * kLinesPerStatement + 1, std::min(kLinesPerStatement, plan.lineCount - g * kLinesPerStatement)};
        setUp(q, plan, group, g == 0, carried);
        for (;;) {
            try {
                q.open();
                break;
            } catch (const DbError& e) {
                const bool insert = raisedByInsert(e);
                const DbError error = withoutBlockPositions(e);
                if (insert) {
                    q.close();
                    recordFailure(error, failure);
                    return written;
                }
                // Another program has written for this customer since the transaction began:
                // again, in a transaction that sees what it wrote.
                if (g == 0 && error.updateConflict()) {
                    tra.rollbackQuietly();
                    continue;
                }
                throw error;
            }
        }
        const int code = int(q.field(QStringLiteral("ZV_CODE")).toInt64());
        if (code == -3) {
            // Nothing locked or drawn: the caller writes the contract statement by statement.
            q.close();
            tra.rollbackQuietly();
            written.statementByStatement = true;
            return written;
        }
        if (g == 0)
            written.agreementId = q.field(QStringLiteral("ZV_AGREEMENT")).toInt64();
        if (code == -2) {
            const Value inner = q.field(QStringLiteral("ZV_FOUND_INNER"));
            const Value summa = q.field(QStringLiteral("ZV_FOUND_SUMMA"));
            written.alreadyWritten = ContractPresence::Found{q.field(QStringLiteral("ZV_FOUND")).toInt64(),
                                                             inner.isNull() ? 0 : inner.toInt64(),
                                                             summa.isNull() ? 0.0 : summa.toDouble()};
            q.close();
            return written;
        }
        if (code == -1) {
            q.close();
            apply(plan.outcome, failure);
            return written;
        }
        if (code > 0) {
            const int line = int(q.field(QStringLiteral("ZV_LINE")).toInt64());
            q.close();
            failure.code = code;
            if (code == 7 || code == 8)
                failure.detail = plan.supplierDetail;
            else if (code == 10 || code == 11)
                failure.detail = plan.customerDetail;
            else if (line > 0)
                failure.detail = lineDetail(plan.lines.at(size_t(group.first + line - 2)), code);
            return written;
        }
        carried = {{QStringLiteral("agn"), q.field(QStringLiteral("ZV_AGN"))},
                   {QStringLiteral("acc"), q.field(QStringLiteral("ZV_ACC"))},
                   {QStringLiteral("agreement"), q.field(QStringLiteral("ZV_AGREEMENT"))},
                   {QStringLiteral("budget"), q.field(QStringLiteral("ZV_BUDGET"))}};
        q.close();
    }
    return written;
}
