#pragma once

#include <functional>

class QObject;

// On Unix, SIGTERM and SIGINT (the session ending, Ctrl+C in a terminal) end the program the
// normal way: `onSignal` runs on the GUI thread. A second signal ends the program at once. Install after the first database connection,
// because the database client library sets handlers of its own that do not end the process.
// Elsewhere this does nothing.
void installTerminationSignals(QObject* owner, std::function<void()> onSignal);
