#pragma once

// Small helpers shared by the benchmark executables.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <utility>

namespace bench {

using Clock = std::chrono::steady_clock;

// Wall-clock time of one step, in milliseconds.
inline double millisecondsOf(const std::function<void()>& step)
{
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs scripts/fbserver.sh with `args` for the benchmark's own server (root and port);
// true when it succeeded.
inline bool runFbServerScript(const QString& script, const QString& root, int port, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZV_FB_ROOT"), root);
    env.insert(QStringLiteral("ZV_FB_PORT"), QString::number(port));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), QStringList{script} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A benchmark's private Firebird server, driven through scripts/fbserver.sh. Its port is
// ZV_BENCH_FB_PORT when set, else the benchmark's own default, so benchmarks run side by side.
class FbServer {
public:
    FbServer(QString script, QString root, int defaultPort)
        : script_(std::move(script)),
          root_(std::move(root)),
          port_(qEnvironmentVariableIntValue("ZV_BENCH_FB_PORT") ? qEnvironmentVariableIntValue("ZV_BENCH_FB_PORT")
                                                                 : defaultPort)
    {
    }
    int port() const { return port_; }

    // Runs the script with `args` ("start", "createdb <file> <year>", "dropdb <file>", "stop").
    bool tryRun(const QStringList& args) const { return runFbServerScript(script_, root_, port_, args); }
    void run(const QStringList& args) const
    {
        if (!tryRun(args))
            throw std::runtime_error("fbserver.sh " + args.join(u' ').toStdString() + " failed");
    }

    // The connection string of a database file on this server.
    QString databaseName(const QString& file) const { return QStringLiteral("localhost/%1:%2").arg(port_).arg(file); }

private:
    QString script_, root_;
    int port_;
};

// The process's peak resident memory so far.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace bench
