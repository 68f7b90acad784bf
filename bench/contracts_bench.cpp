// Times the processing of the contracts query's answer once it has arrived: loading the answer,
// base64 decoding, parsing the contract document, filling the contracts grid; and the process's
// peak memory. Prints milliseconds per stage (best of several rounds) and megabytes.
// Usage: contracts_bench [contracts] [rounds]
#include "common/main_controls.h"
#include "common/modal_boxes.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "vws/contract_document.h"
#include "vws/data_module.h"
#include "vws/doc_reader.h"

#include <QByteArray>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include "bench_support.h"

namespace {

using bench::millisecondsOf;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

class SilentBoxes : public ModalBoxes {
public:
    void message(Icon, const QString&, const QString&) override {}
    QString input(const QString&, const QString&, const QString& proposal) override { return proposal; }
    bool question(const QString&, const QString&) override { return false; }
};

QByteArray element(const char* name, const QByteArray& text)
{
    return QByteArray("<") + name + ">" + text + "</" + name + ">";
}

// A contract document as the service writes it: `contracts` contracts of three lines each.
QByteArray contractDocument(int contracts)
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RESULT>\n <STATUS>OK</STATUS>\n <MESSAGE>\n  <CONTRACTS>\n";
    doc.reserve(qsizetype(contracts) * 2100);
    for (int i = 1; i <= contracts; ++i) {
        const QByteArray n = QByteArray::number(i);
        doc += "   <CONTRACT ID=\"" + QByteArray::number(900000 + i) + "\">\n    ";
        doc += element("DOC_NUMBER", "0173200001424" + n.rightJustified(6, '0'));
        doc += element("DOC_DATE", "2024-03-12") + element("DOC_SUMM", "1" + n + "250,50");
        doc += element("SUPP_CODE", "ООО «Альфа-Снаб» " + n);
        doc += element("DOC_SUBJ", "Поставка канцелярских товаров и расходных материалов для нужд учреждения, партия " + n);
        doc += element("DATE_FROM", "2024-03-12") + element("DATE_TO", "2024-12-31");
        doc += element("SUPP_INN", "7712345678") + element("SUPP_KPP", "771201001") +
               element("SUPP_ACC", "40702810400000000001");
        doc += element("SUPP_NAME", "Общество с ограниченной ответственностью «Альфа-Снаб»");
        doc += element("CUST_INN", "7701234567") + element("CUST_KPP", "770101001") + element("CUST_ACC", "20301");
        doc += element("CUST_NAME", "Государственное бюджетное учреждение «Городская поликлиника № 1»");
        doc += element("EXCOREASON", "4") + element("LOCMOD", "EP44") + element("REGISRT_NUMB", "2770123456724000" + n) +
               element("REG_DATE", "2024-03-15");
        doc += "\n    <SPECS>\n";
        for (int line = 0; line < 3; ++line) {
            doc += "     <SPEC>";
            doc += element("DIRRECIP", "801") + element("FUNCLASS", "901") + element("PURPARTICLE", "0110120590") +
                   element("EXPTYPE", "244") + element("ECONCLASS", "226") + element("BFPURPCODE", "1.2.3") +
                   element("CUST_LS", "20301");
            for (int m = 1; m <= 12; ++m)
                doc += "<M" + QByteArray::number(m) + "_SUM>" + QByteArray::number(1000 + m) + ".25</M" +
                       QByteArray::number(m) + "_SUM>";
            for (int q = 1; q <= 4; ++q)
                doc += "<Q" + QByteArray::number(q) + "_SUM>3009,75</Q" + QByteArray::number(q) + "_SUM>";
            doc += element("YEAR_SUM", "12039.00") + "</SPEC>\n";
        }
        doc += "    </SPECS>\n   </CONTRACT>\n";
    }
    doc += "  </CONTRACTS>\n </MESSAGE>\n</RESULT>\n";
    return doc;
}

// The accepted answer carrying the document in lines of 64 base64 characters.
QString answerText(const QByteArray& document)
{
    const QByteArray flat = document.toBase64();
    QByteArray answer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XRESPONSE><SSTATE>OK</SSTATE><XPAYLOAD><XARGUMENTS>"
                        "<XARGUMENT><SNAME>CB64XML</SNAME><SDATA_TYPE>CLOB</SDATA_TYPE><VALUE>";
    answer.reserve(flat.size() * 66 / 64 + 512);
    for (qsizetype i = 0; i < flat.size(); i += 64)
        answer += flat.mid(i, 64) + "\r\n";
    answer += "</VALUE></XARGUMENT></XARGUMENTS></XPAYLOAD></XRESPONSE>\n";
    return QString::fromUtf8(answer);
}

}  // namespace

int main(int argc, char** argv)
{
    const int contracts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    SilentBoxes boxes;
    TDataModule1 dm(boxes);
    QString answer;
    qsizetype documentBytes = 0;
    {
        const QByteArray document = contractDocument(contracts);
        documentBytes = document.size();
        answer = answerText(document);
    }
    const double baseline = peakMegabytes();

    GridModel grid(QStringLiteral("ContractsGrid"));
    GridUpdate(grid, 2);
    MainControls controls;
    dm.RESTResponseVWS.Content = answer;

    // The stages one by one, as ProcessContractsResponse runs them. The first round meets
    // memory that the process has never touched, as the program does when an answer arrives.
    struct Stages {
        double answer = 0, decode = 0, parse = 0, grid = 0;
    };
    auto runStages = [&] {
        Stages t;
        DeleteAllRows(grid);
        t.answer = millisecondsOf([&] { dm.VWSRequestPostAfterExecute(); });
        const pugi::xml_node value = dm.XMLDocumentVWS.document_element()
                                         .child("XPAYLOAD").child("XARGUMENTS").child("XARGUMENT").child("VALUE");
        ContractDocumentBytes bytes;
        t.decode = millisecondsOf([&] { bytes = decodeContractDocument(requiredTextBytes(value, "VALUE")); });
        t.parse = millisecondsOf([&] { parseContractDocument(dm.XMLDocumentVWS, std::move(bytes)); });
        const pugi::xml_node list = childAt(requiredChild(dm.XMLDocumentVWS.document_element(), "MESSAGE"), 0);
        t.grid = millisecondsOf([&] { appendContractRows(grid, list); });
        return t;
    };
    const Stages first = runStages();
    const double peak = peakMegabytes();
    Stages best = first;
    for (int round = 1; round < rounds; ++round) {
        const Stages t = runStages();
        best = {std::min(best.answer, t.answer), std::min(best.decode, t.decode), std::min(best.parse, t.parse),
                std::min(best.grid, t.grid)};
    }

    // The whole processing through the module's own operation.
    double bestTotal = 1e18;
    for (int round = 0; round < rounds; ++round) {
        DeleteAllRows(grid);
        bestTotal = std::min(bestTotal, millisecondsOf([&] {
            dm.VWSRequestPostAfterExecute();
            dm.ProcessContractsResponse(grid, controls);
        }));
    }
    if (grid.dataRowCount() != contracts || !controls.contractImportEnabled) {
        std::fprintf(stderr, "contracts_bench: the refresh did not fill the grid (%d rows)\n", grid.dataRowCount());
        return 1;
    }

    std::printf("contracts_bench: %d contracts, 3 lines each: document %.1f MB, answer %.1f MB (%d rounds)\n", contracts,
                double(documentBytes) / 1048576.0, double(answer.size()) / 1048576.0, rounds);
    std::printf("                                            first round   best round\n");
    std::printf("  answer loaded into the module document  %8.1f ms  %8.1f ms\n", first.answer, best.answer);
    std::printf("  base64 decoding (and UTF-8 check)       %8.1f ms  %8.1f ms\n", first.decode, best.decode);
    std::printf("  parsing the contract document           %8.1f ms  %8.1f ms\n", first.parse, best.parse);
    std::printf("  filling the grid                        %8.1f ms  %8.1f ms\n", first.grid, best.grid);
    std::printf("  all four stages                         %8.1f ms  %8.1f ms\n",
                first.answer + first.decode + first.parse + first.grid, best.answer + best.decode + best.parse + best.grid);
    std::printf("  ProcessContractsResponse with the answer's loading, best round %.1f ms\n", bestTotal);
    std::printf("  peak memory %.0f MB (%.0f MB before the answer was processed)\n", peak, baseline);
    return 0;
}
