#pragma once

#include "common/modal_boxes.h"

#include <functional>

// Qt does not carry exceptions through its event loop, so every handler runs through this:
// an error escaping it is shown in an error box with the application title as caption and the
// error's own text; the rest of the handler is abandoned and the program goes on.
// Returns false when an error was caught.
bool runGuarded(ModalBoxes& boxes, const std::function<void()>& handler);

// The text that the error box shows for an exception caught by runGuarded: an AppError's own
// text; for any other exception, a fault of the program, a short notice (its own text is meant
// for developers and only goes to the diagnostic output).
QString errorText(const std::exception& e);
