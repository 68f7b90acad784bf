#include "common/guarded.h"

#include "common/app_error.h"

#include <QtGlobal>

#include <exception>
#include <new>

namespace {

// A fault of the program itself: its text is for developers and goes to the diagnostic output;
// the user learns that the operation was abandoned.
QString internalErrorText(const char* developerText)
{
    qWarning("internal error: %s", developerText);
    return QStringLiteral("Внутренняя ошибка программы: операция прервана");
}

}  // namespace

QString errorText(const std::exception& e)
{
    if (dynamic_cast<const AppError*>(&e))
        return QString::fromUtf8(e.what());
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("Недостаточно памяти: операция прервана");
    return internalErrorText(e.what());
}

bool runGuarded(ModalBoxes& boxes, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        boxes.error(errorText(e));
    } catch (...) {
        boxes.error(internalErrorText("an exception of unknown type"));
    }
    return false;
}
