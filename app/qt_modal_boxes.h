#pragma once

#include "common/modal_boxes.h"

class QWidget;

// The real boxes: QMessageBox and QInputDialog, modal over the active window.
class QtModalBoxes : public ModalBoxes {
public:
    void message(Icon icon, const QString& text, const QString& caption = QString()) override;
    QString input(const QString& caption, const QString& prompt, const QString& proposal) override;
};
