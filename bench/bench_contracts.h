#pragma once

// Helpers shared by the benchmarks that drive the data module with contracts: a box that answers
// nothing, the documents the service would send, and the tagged rows a transfer starts from.

#include "common/modal_boxes.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

// Answers every question with its proposal or "no"; a message goes to stderr, as it would mean
// that the run met something it did not expect.
class SilentBoxes : public ModalBoxes {
public:
    void message(Icon, const QString& text, const QString&) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    QString input(const QString&, const QString&, const QString& proposal) override { return proposal; }
    bool question(const QString&, const QString&) override { return false; }
};

// ---- Transfers: the inner contract document the module holds after a refresh. ----

// The codes of one contract line; by default those the created database already knows.
struct LineCodes {
    QString dirrecip = QStringLiteral("801"), purparticle = QStringLiteral("0110120590"),
            exptype = QStringLiteral("244"), econclass = QStringLiteral("226"), bfpurpcode = QStringLiteral("1.2.3"),
            custLs = QStringLiteral("20301");
};

// Contracts numbered from `firstId`, of `lines` lines each, line l with the codes codesOf(l).
inline QString transferDocument(int firstId, int contracts, int lines,
                                const std::function<LineCodes(int line)>& codesOf = [](int) { return LineCodes{}; })
{
    QString out = QStringLiteral("<ROOT><STATUS>OK</STATUS><MESSAGE><CONTRACTS>");
    for (int i = firstId; i < firstId + contracts; ++i) {
        out += QStringLiteral(
                   "<CONTRACT ID=\"%1\"><DOC_NUMBER>К-%1</DOC_NUMBER><DOC_DATE>2026-03-15</DOC_DATE>"
                   "<DOC_SUMM>3609.00</DOC_SUMM><SUPP_CODE>Альфа-Снаб</SUPP_CODE>"
                   "<DOC_SUBJ>Поставка перчаток медицинских</DOC_SUBJ><DATE_FROM>2026-03-16</DATE_FROM>"
                   "<DATE_TO>2026-12-31</DATE_TO><SUPP_INN>7712345678</SUPP_INN><SUPP_KPP>771201001</SUPP_KPP>"
                   "<SUPP_ACC>40702810400000000001</SUPP_ACC><SUPP_NAME>ООО «Альфа-Снаб»</SUPP_NAME>"
                   "<CUST_INN>7701234567</CUST_INN><CUST_KPP>770101001</CUST_KPP><CUST_ACC>20301</CUST_ACC>"
                   "<CUST_NAME>ГБУ «Городская поликлиника № 1»</CUST_NAME><EXCOREASON>4</EXCOREASON>"
                   "<LOCMOD>EA44</LOCMOD><REGISRT_NUMB>0373200000126%1</REGISRT_NUMB>"
                   "<REG_DATE>2026-03-20</REG_DATE><SPECS>")
                   .arg(i);
        for (int l = 0; l < lines; ++l) {
            const LineCodes c = codesOf(l);
            out += QStringLiteral("<LINE><DIRRECIP>%1</DIRRECIP><FUNCLASS>0901</FUNCLASS><PURPARTICLE>%2</PURPARTICLE>"
                                  "<EXPTYPE>%3</EXPTYPE><ECONCLASS>%4</ECONCLASS><BFPURPCODE>%5</BFPURPCODE>"
                                  "<CUST_LS>%6</CUST_LS>")
                       .arg(c.dirrecip, c.purparticle, c.exptype, c.econclass, c.bfpurpcode, c.custLs);
            for (int m = 1; m <= 12; ++m)
                out += QStringLiteral("<M%1_SUM>100.25</M%1_SUM>").arg(m);
            for (int q = 1; q <= 4; ++q)
                out += QStringLiteral("<Q%1_SUM>300,75</Q%1_SUM>").arg(q);
            out += QStringLiteral("<YEAR_SUM>1203.00</YEAR_SUM></LINE>");
        }
        out += QStringLiteral("</SPECS></CONTRACT>");
    }
    return out + QStringLiteral("</CONTRACTS></MESSAGE></ROOT>");
}

// The grid rows of those contracts, tagged, as the user leaves them before a transfer.
inline void tagContracts(GridModel& grid, int firstId, int contracts)
{
    for (int i = firstId; i < firstId + contracts; ++i) {
        const int r = grid.appendRow(kMarkTagged);
        grid.setCell(0, r, QStringLiteral("К-%1").arg(i));
        grid.setCell(ContractsColumn::ContractId, r, QString::number(i));
    }
}

// ---- Refreshes: the contracts query's answer as the service sends it. ----

inline void appendElement(QByteArray& out, const char* name, const QByteArray& text)
{
    out += '<';
    out += name;
    out += '>';
    out += text;
    out += "</";
    out += name;
    out += '>';
}

// The number of contract i.
inline QByteArray contractNumber(int i)
{
    return "0173200001424" + QByteArray::number(i).rightJustified(6, '0');
}

// One contract of three lines, as the service writes it (about 1.7 KB), of the supplier with
// INN 7712345678 and the customer with INN 7701234567.
inline void appendContract(QByteArray& doc, int i, const QByteArray& docDate = "2024-03-12")
{
    const QByteArray n = QByteArray::number(i);
    doc += "   <CONTRACT ID=\"" + QByteArray::number(900000 + i) + "\">\n    ";
    appendElement(doc, "DOC_NUMBER", contractNumber(i));
    appendElement(doc, "DOC_DATE", docDate);
    appendElement(doc, "DOC_SUMM", "1" + n + "250,50");
    appendElement(doc, "SUPP_CODE", "ООО «Альфа-Снаб» " + n);
    appendElement(doc, "DOC_SUBJ", "Поставка канцелярских товаров и расходных материалов для нужд учреждения, партия " + n);
    appendElement(doc, "DATE_FROM", "2024-03-12");
    appendElement(doc, "DATE_TO", "2024-12-31");
    appendElement(doc, "SUPP_INN", "7712345678");
    appendElement(doc, "SUPP_KPP", "771201001");
    appendElement(doc, "SUPP_ACC", "40702810400000000001");
    appendElement(doc, "SUPP_NAME", "Общество с ограниченной ответственностью «Альфа-Снаб»");
    appendElement(doc, "CUST_INN", "7701234567");
    appendElement(doc, "CUST_KPP", "770101001");
    appendElement(doc, "CUST_ACC", "20301");
    appendElement(doc, "CUST_NAME", "Государственное бюджетное учреждение «Городская поликлиника № 1»");
    appendElement(doc, "EXCOREASON", "4");
    appendElement(doc, "LOCMOD", "EP44");
    appendElement(doc, "REGISRT_NUMB", "2770123456724000" + n);
    appendElement(doc, "REG_DATE", "2024-03-15");
    doc += "\n    <SPECS>\n";
    for (int line = 0; line < 3; ++line) {
        doc += "     <SPEC>";
        appendElement(doc, "DIRRECIP", "801");
        appendElement(doc, "FUNCLASS", "901");
        appendElement(doc, "PURPARTICLE", "0110120590");
        appendElement(doc, "EXPTYPE", "244");
        appendElement(doc, "ECONCLASS", "226");
        appendElement(doc, "BFPURPCODE", "1.2.3");
        appendElement(doc, "CUST_LS", "20301");
        for (int m = 1; m <= 12; ++m) {
            const QByteArray name = "M" + QByteArray::number(m) + "_SUM";
            appendElement(doc, name.constData(), QByteArray::number(1000 + m) + ".25");
        }
        for (int q = 1; q <= 4; ++q) {
            const QByteArray name = "Q" + QByteArray::number(q) + "_SUM";
            appendElement(doc, name.constData(), "3009,75");
        }
        appendElement(doc, "YEAR_SUM", "12039.00");
        doc += "</SPEC>\n";
    }
    doc += "    </SPECS>\n   </CONTRACT>\n";
}

// The accepted answer to the contracts query: `contracts` contracts of three lines, the document
// in base64 lines of 64 characters. It is encoded piece by piece (whole lines of 48 bytes each),
// so the document is never held whole; `documentBytes` is its size.
inline QByteArray contractsAnswer(int contracts, qint64& documentBytes)
{
    QByteArray answer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XRESPONSE><SSTATE>OK</SSTATE><XPAYLOAD><XARGUMENTS>"
                        "<XARGUMENT><SNAME>CB64XML</SNAME><SDATA_TYPE>CLOB</SDATA_TYPE><VALUE>";
    answer.reserve(qsizetype(contracts) * 4200 + 4096);
    QByteArray pending = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RESULT>\n <STATUS>OK</STATUS>\n <MESSAGE>\n  <CONTRACTS>\n";
    documentBytes = 0;
    auto encode = [&](bool all) {
        const qsizetype whole = all ? pending.size() : pending.size() / 48 * 48;
        const QByteArray b64 = pending.left(whole).toBase64();
        for (qsizetype i = 0; i < b64.size(); i += 64) {
            answer.append(b64.constData() + i, std::min<qsizetype>(64, b64.size() - i));
            answer += "\r\n";
        }
        documentBytes += whole;
        pending.remove(0, whole);
    };
    for (int i = 1; i <= contracts; ++i) {
        appendContract(pending, i);
        if (pending.size() >= 48 * 1024)
            encode(false);
    }
    pending += "  </CONTRACTS>\n </MESSAGE>\n</RESULT>\n";
    encode(true);
    answer += "</VALUE></XARGUMENT></XARGUMENTS></XPAYLOAD></XRESPONSE>\n";
    return answer;
}

}  // namespace bench
