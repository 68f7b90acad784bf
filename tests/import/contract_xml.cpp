/*
 * Builds the XML text of a contracts document for tests out of maps from element name to text.
 * contract() starts from defaultContract and lineCount copies of defaultLine; a test edits those
 * maps and hands the list to document(), which writes each contract as a CONTRACT element with an
 * ID attribute, then its fields, then each line inside SPECS. writeFields applies one rule to
 * contract fields and line fields alike, so absent and empty values behave the same at both
 * levels. Elements come out in std::map key order, not in the order the initialisers list them.
 */
#include "contract_xml.h"

namespace contractxml {

namespace {

// toHtmlEscaped replaces <, >, & and the double quote with entities, so a test value holding them
// still gives well-formed XML, and the same helper serves the ID attribute because quotes are
// escaped too.
QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

void writeFields(QString& out, const Fields& fields)
{
    for (const auto& [name, value] : fields) {
        // A field is dropped only when its text equals the kAbsent constant exactly; it then
        // leaves no element at all, which is how a test tells a missing field from an empty one.
        if (value == kAbsent)
            continue;
        // An empty text, a null QString included, becomes a self-closing element, so the reader
        // finds the element present with no content; otherwise the name fills both the opening and
        // closing tag.
        if (value.isEmpty())
            out += QStringLiteral("<%1/>").arg(name);
        else
            out += QStringLiteral("<%1>%2</%1>").arg(name, escaped(value));
    }
}

}  // namespace

// Only DOC_NUMBER depends on the argument; the two registration fields are set to empty text, so
// they are written as empty elements rather than left out.
Fields defaultContract(const QString& number)
{
    return {
        {QStringLiteral("DOC_NUMBER"), number},
        {QStringLiteral("DOC_DATE"), QStringLiteral("2026-03-15")},
        {QStringLiteral("DOC_SUMM"), QStringLiteral("1234.56")},
        {QStringLiteral("SUPP_CODE"), QStringLiteral("Альфа-Снаб")},
        {QStringLiteral("DOC_SUBJ"), QStringLiteral("Поставка перчаток медицинских")},
        {QStringLiteral("DATE_FROM"), QStringLiteral("2026-03-16")},
        {QStringLiteral("DATE_TO"), QStringLiteral("2026-12-31")},
        {QStringLiteral("SUPP_INN"), QStringLiteral("7712345678")},
        {QStringLiteral("SUPP_KPP"), QStringLiteral("771201001")},
        {QStringLiteral("SUPP_ACC"), QStringLiteral("40702810400000000001")},
        {QStringLiteral("SUPP_NAME"), QStringLiteral("ООО «Альфа-Снаб»")},
        {QStringLiteral("CUST_INN"), QStringLiteral("7701234567")},
        {QStringLiteral("CUST_KPP"), QStringLiteral("770101001")},
        {QStringLiteral("CUST_ACC"), QStringLiteral("20301")},
        {QStringLiteral("CUST_NAME"), QStringLiteral("ГБУ «Городская поликлиника № 1»")},
        {QStringLiteral("EXCOREASON"), QStringLiteral("4")},
        {QStringLiteral("LOCMOD"), QStringLiteral("EA44")},
        {QStringLiteral("REGISRT_NUMB"), QString()},
        {QStringLiteral("REG_DATE"), QString()},
    };
}

// Twelve monthly sums of 100.00 and four quarterly sums of 300.00 each add up to YEAR_SUM 1200.00,
// so a default line agrees with itself under either split.
Fields defaultLine()
{
    Fields f{
        {QStringLiteral("DIRRECIP"), QStringLiteral("801")},
        {QStringLiteral("FUNCLASS"), QStringLiteral("0901")},
        {QStringLiteral("PURPARTICLE"), QStringLiteral("0110120590")},
        {QStringLiteral("EXPTYPE"), QStringLiteral("244")},
        {QStringLiteral("ECONCLASS"), QStringLiteral("226")},
        {QStringLiteral("BFPURPCODE"), QStringLiteral("1.2.3")},
        {QStringLiteral("CUST_LS"), QStringLiteral("20301")},
        {QStringLiteral("YEAR_SUM"), QStringLiteral("1200.00")},
    };
    // The map orders keys as text, so M10_SUM to M12_SUM are written before M1_SUM, and Q1_SUM to
    // Q4_SUM follow the monthly keys.
    for (int m = 1; m <= 12; ++m)
        f[QStringLiteral("M%1_SUM").arg(m)] = QStringLiteral("100.00");
    for (int q = 1; q <= 4; ++q)
        f[QStringLiteral("Q%1_SUM").arg(q)] = QStringLiteral("300.00");
    return f;
}

// The number is the id with the "К-" prefix, so contract("A") carries DOC_NUMBER "К-A"; a
// lineCount of zero or below adds no lines and SPECS is written empty.
Contract contract(const QString& id, int lineCount)
{
    Contract c{id, defaultContract(QStringLiteral("К-") + id), {}};
    for (int i = 0; i < lineCount; ++i)
        c.lines.push_back(defaultLine());
    return c;
}

QString document(const std::vector<Contract>& contracts)
{
    // An empty vector still yields a whole document, with STATUS OK and an empty CONTRACTS
    // element.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><STATUS>OK</STATUS><MESSAGE><CONTRACTS>");
    for (const Contract& c : contracts) {
        out += QStringLiteral("<CONTRACT ID=\"%1\">").arg(escaped(c.id));
        writeFields(out, c.fields);
        out += QStringLiteral("<SPECS>");
        // Lines keep their vector order, unlike the fields inside each line.
        for (const Fields& line : c.lines) {
            out += QStringLiteral("<LINE>");
            writeFields(out, line);
            out += QStringLiteral("</LINE>");
        }
        out += QStringLiteral("</SPECS></CONTRACT>");
    }
    return out + QStringLiteral("</CONTRACTS></MESSAGE></ROOT>");
}

}  // namespace contractxml
