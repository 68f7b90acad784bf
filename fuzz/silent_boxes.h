#pragma once

// The boxes a fuzz target hands the module: nothing is shown, every question gets its proposal
// or "no", so an input can only end in what the code under test does with it.

#include "common/modal_boxes.h"

#include <QString>

class SilentBoxes : public ModalBoxes {
public:
    void message(Icon, const QString&, const QString&) override {}
    QString input(const QString&, const QString&, const QString& proposal) override { return proposal; }
    bool question(const QString&, const QString&) override { return false; }
};
