#pragma once

#include "import/import_log.h"

#include <QLabel>

// A counter of the import log on screen: `SuccessCnt` in green or `FailCnt` in red, colours that
// nothing changes. It shows the counter's caption; call refresh() after the caption changed.
class CounterLabel : public QLabel {
    Q_OBJECT
public:
    enum class Kind { Success, Fail };

    CounterLabel(const ImportCounter& counter, Kind kind, QWidget* parent = nullptr);

    void refresh();

private:
    const ImportCounter& counter_;
};
