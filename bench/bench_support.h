#pragma once

// Small helpers shared by the benchmark executables.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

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

}  // namespace bench
