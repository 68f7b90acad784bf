#include "app/termination_signals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t signalsTaken = 0;

// Only async-signal-safe work here: one byte into the pipe; the GUI thread does the rest. A
// second signal is someone who will not wait for the normal end (a run stopping, a server that
// hangs): the program ends at once, and the server rolls back what it held open.
void onTerminationSignal(int signal)
{
    if (signalsTaken > 0)
        ::_exit(128 + signal);
    signalsTaken = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, sizeof byte);
}

}  // namespace

void installTerminationSignals(QObject* owner, std::function<void()> onSignal)
{
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    signalsTaken = 0;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier, onSignal] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, sizeof byte);
        onSignal();
    });

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

#else

void installTerminationSignals(QObject*, std::function<void()>) {}

#endif
