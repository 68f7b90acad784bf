// fake_vws: a stand-in for the ERP's web service, for tests and demonstrations.
//
//   fake_vws --cert server.pem --key server.key [--port 8443] [--data FILE_OR_DIR] [--inn INN]
//            [--user NAME --password PASS]...
//
// Serves https://127.0.0.1:PORT/vws/process until killed. LOG_IN accepts the given accounts
// (DEMO / demo when none is given) for the company "Равенск"; EXEC_STORED hands out the
// contract document of --data: one file for every year and INN, or a folder of
// <year>_<inn>.xml files, with "@YEAR@" in them replaced by the year asked for; with --inn, for
// that customer INN only (any other INN is refused inside the contract document).
//
//   fake_vws --control PORT
//
// Serves the control channel through which another process (the Windows test suites under
// Wine) creates and drives fake services of its own (fake_vws_control.h).
#include "fake_vws_control.h"
#include "fake_vws_server.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: fake_vws --cert PEM --key PEM [--port N] [--data FILE_OR_DIR] [--inn INN] "
                 "[--user NAME --password PASS]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && !std::strcmp(argv[1], "--control"))
        return serveFakeVwsControl(QByteArray(argv[2]).toInt());
    QString cert, key, data, inn;
    int port = 8443;
    std::vector<std::pair<QString, QString>> accounts;

    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (i + 1 >= argc)
            return usage();
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (!std::strcmp(opt, "--cert"))
            cert = value;
        else if (!std::strcmp(opt, "--key"))
            key = value;
        else if (!std::strcmp(opt, "--port"))
            port = value.toInt();
        else if (!std::strcmp(opt, "--data"))
            data = value;
        else if (!std::strcmp(opt, "--inn"))
            inn = value;
        else if (!std::strcmp(opt, "--user"))
            accounts.push_back({value, QString()});
        else if (!std::strcmp(opt, "--password") && !accounts.empty())
            accounts.back().second = value;
        else
            return usage();
    }
    if (cert.isEmpty() || key.isEmpty() || port < 0 || port > 65535)
        return usage();
    if (accounts.empty())
        accounts.push_back({QStringLiteral("DEMO"), QStringLiteral("demo")});

    try {
        FakeVwsServer server(cert, key);
        for (const auto& [user, password] : accounts)
            server.addAccount(user, password);
        server.setContractPath(data);
        server.setContractInn(inn);
        const int bound = server.start(port);
        std::printf("fake_vws listening on https://127.0.0.1:%d/vws/process\n", bound);
        std::fflush(stdout);
        server.wait();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
