#pragma once

#include "common/modal_boxes.h"

#include <functional>

class QWidget;

// The real boxes: QMessageBox and QInputDialog, modal over the active window.
class QtModalBoxes : public ModalBoxes {
public:
    void message(Icon icon, const QString& text, const QString& caption = QString()) override;
    QString input(const QString& caption, const QString& prompt, const QString& proposal) override;
    bool question(const QString& text, const QString& caption = QString()) override;
    int choice(Icon icon, const QString& text, const QStringList& buttons, int defaultButton,
               int escapeButton) override;

    // Runs before every box appears: the window brings its controls up to the state the
    // operation has reached, so that what stands behind the box is never out of date.
    void setBeforeShowing(std::function<void()> step) { beforeShowing_ = std::move(step); }

private:
    void prepare() const
    {
        if (beforeShowing_)
            beforeShowing_();
    }

    std::function<void()> beforeShowing_;
};
