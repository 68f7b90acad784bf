// Peak resident memory of a refresh of the contracts grid: the answer to the contracts query
// arrives as the transport hands it over (its bytes, as received), and the module's own refresh
// (ContractsUpdateBtnClick: loading the answer, decoding and parsing the contract document,
// filling the grid) runs on it. Each size runs in a process of its own, one after the other, so
// that each peak is that refresh's own; the answer is built in pieces beforehand, so building it
// never holds more than the answer itself. Prints the peaks next to the goals.
// Usage: refresh_memory_bench [contracts ...]      (default 10000 50000 100000)
#include "common/main_controls.h"
#include "common/modal_boxes.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "vws/contracts_query.h"
#include "vws/data_module.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

class SilentBoxes : public ModalBoxes {
public:
    void message(Icon, const QString& text, const QString&) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    QString input(const QString&, const QString&, const QString& proposal) override { return proposal; }
    bool question(const QString&, const QString&) override { return false; }
};

// Hands over the answer it was given, once, as a transport hands over what it received.
class PreparedAnswer : public HttpTransport {
public:
    explicit PreparedAnswer(QByteArray body) : body_(std::move(body)) {}
    HttpAnswer post(const HttpPost&, WaitSignal&) override
    {
        HttpAnswer a;
        a.status = 200;
        a.statusLine = "HTTP/1.1 200 OK";
        a.contentType = "application/xml; charset=utf-8";
        a.body = std::move(body_);
        body_ = QByteArray();
        return a;
    }

private:
    QByteArray body_;
};

void element(QByteArray& out, const char* name, const QByteArray& text)
{
    out += '<';
    out += name;
    out += '>';
    out += text;
    out += "</";
    out += name;
    out += '>';
}

// One contract of three lines, as the service writes it (about 1.7 KB).
void appendContract(QByteArray& doc, int i)
{
    const QByteArray n = QByteArray::number(i);
    doc += "   <CONTRACT ID=\"" + QByteArray::number(900000 + i) + "\">\n    ";
    element(doc, "DOC_NUMBER", "0173200001424" + n.rightJustified(6, '0'));
    element(doc, "DOC_DATE", "2024-03-12");
    element(doc, "DOC_SUMM", "1" + n + "250,50");
    element(doc, "SUPP_CODE", "ООО «Альфа-Снаб» " + n);
    element(doc, "DOC_SUBJ", "Поставка канцелярских товаров и расходных материалов для нужд учреждения, партия " + n);
    element(doc, "DATE_FROM", "2024-03-12");
    element(doc, "DATE_TO", "2024-12-31");
    element(doc, "SUPP_INN", "7712345678");
    element(doc, "SUPP_KPP", "771201001");
    element(doc, "SUPP_ACC", "40702810400000000001");
    element(doc, "SUPP_NAME", "Общество с ограниченной ответственностью «Альфа-Снаб»");
    element(doc, "CUST_INN", "7701234567");
    element(doc, "CUST_KPP", "770101001");
    element(doc, "CUST_ACC", "20301");
    element(doc, "CUST_NAME", "Государственное бюджетное учреждение «Городская поликлиника № 1»");
    element(doc, "EXCOREASON", "4");
    element(doc, "LOCMOD", "EP44");
    element(doc, "REGISRT_NUMB", "2770123456724000" + n);
    element(doc, "REG_DATE", "2024-03-15");
    doc += "\n    <SPECS>\n";
    for (int line = 0; line < 3; ++line) {
        doc += "     <SPEC>";
        element(doc, "DIRRECIP", "801");
        element(doc, "FUNCLASS", "901");
        element(doc, "PURPARTICLE", "0110120590");
        element(doc, "EXPTYPE", "244");
        element(doc, "ECONCLASS", "226");
        element(doc, "BFPURPCODE", "1.2.3");
        element(doc, "CUST_LS", "20301");
        for (int m = 1; m <= 12; ++m) {
            const QByteArray name = "M" + QByteArray::number(m) + "_SUM";
            element(doc, name.constData(), QByteArray::number(1000 + m) + ".25");
        }
        for (int q = 1; q <= 4; ++q) {
            const QByteArray name = "Q" + QByteArray::number(q) + "_SUM";
            element(doc, name.constData(), "3009,75");
        }
        element(doc, "YEAR_SUM", "12039.00");
        doc += "</SPEC>\n";
    }
    doc += "    </SPECS>\n   </CONTRACT>\n";
}

// The accepted answer with the document in base64 lines of 64 characters, encoded piece by
// piece (whole lines of 48 bytes each), so the document is never held whole.
QByteArray answerOf(int contracts, qint64& documentBytes)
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

// One refresh in this process; prints "<contracts> <answer MB> <before MB> <peak MB> <seconds>".
int refreshOnce(int contracts)
{
    qint64 documentBytes = 0;
    QByteArray answer = answerOf(contracts, documentBytes);
    const qint64 answerBytes = answer.size();
    SilentBoxes boxes;
    TDataModule1 dm(boxes, std::make_unique<PreparedAnswer>(std::move(answer)));
    answer = QByteArray();
    GridModel grid(QStringLiteral("ContractsGrid"));
    GridUpdate(grid, 2);
    MainControls controls;
    controls.contractYearItems = {QStringLiteral("2024")};
    controls.contractYearIndex = 0;
    controls.customerInn = QStringLiteral("7701234567");
    const double before = peakMegabytes();
    const auto start = std::chrono::steady_clock::now();
    ContractsUpdateBtnClick(dm, grid, controls);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (grid.dataRowCount() != contracts) {
        std::fprintf(stderr, "refresh_memory_bench: %d rows instead of %d\n", grid.dataRowCount(), contracts);
        return 1;
    }
    std::printf("%d %.1f %.1f %.1f %.3f\n", contracts, double(answerBytes) / 1048576.0, before, peakMegabytes(),
                seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--one"))
        return refreshOnce(args[1].toInt());

    QList<int> sizes;
    for (const QString& a : args)
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {10000, 50000, 100000};

    std::printf("refresh_memory_bench: peak resident memory of one refresh, three lines per contract\n");
    std::printf("  %9s %10s %12s %10s %9s   %s\n", "contracts", "answer MB", "before MB", "peak MB", "seconds",
                "goals");
    for (const int n : sizes) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        one.start(app.applicationFilePath(), {QStringLiteral("--one"), QString::number(n)});
        if (!one.waitForFinished(-1) || one.exitCode() != 0) {
            std::fprintf(stderr, "refresh_memory_bench: the run of %d contracts failed\n", n);
            return 1;
        }
        int contracts = 0;
        double answerMb = 0, before = 0, peak = 0, seconds = 0;
        const QByteArray line = one.readAllStandardOutput();
        if (std::sscanf(line.constData(), "%d %lf %lf %lf %lf", &contracts, &answerMb, &before, &peak, &seconds) != 5)
            return 1;
        // 150 MB for 10,000 contracts, 1 GB for 100,000; for any answer 3x its size plus 100 MB.
        const double sized = contracts == 10000 ? 150.0 : contracts == 100000 ? 1024.0 : 0.0;
        const double scaled = 3 * answerMb + 100;
        QByteArray verdict;
        if (sized > 0)
            verdict += QByteArray("<= ") + QByteArray::number(sized, 'f', 0) + " MB " + (peak <= sized ? "met" : "NOT met") + ", ";
        verdict += QByteArray("<= 3 x answer + 100 = ") + QByteArray::number(scaled, 'f', 0) + " MB " +
                   (peak <= scaled ? "met" : "NOT met");
        std::printf("  %9d %10.1f %12.1f %10.1f %9.3f   %s\n", contracts, answerMb, before, peak, seconds,
                    verdict.constData());
        std::fflush(stdout);
    }
    return 0;
}
