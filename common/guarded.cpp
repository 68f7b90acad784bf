#include "common/guarded.h"

#include <exception>

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

bool runGuarded(ModalBoxes& boxes, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        boxes.error(errorText(e));
    } catch (...) {
        boxes.error(QStringLiteral("Unknown error"));
    }
    return false;
}
