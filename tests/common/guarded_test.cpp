// The general error rule: what the error box says for each kind of failure.
#include "common/app_error.h"
#include "common/guarded.h"
#include "scripted_boxes.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// Each case runs one handler under runGuarded and compares the boxes shown with the text expected,
// so success, the program's own errors, program faults, foreign exceptions and memory shortage are
// all checked in one pass.
TEST(GeneralErrorRule, TheUserReadsTheFailureOrANoticeNeverADeveloperText)
{
    // The one notice shared by out_of_range, any other std::exception and a thrown int; their own
    // texts never reach the user.
    const QString internal = QStringLiteral("Внутренняя ошибка программы: операция прервана");
    struct Case {
        const char* what;
        std::function<void()> handler;
        QString shown;  // empty: no box
    };
    const Case cases[] = {
        {"success shows nothing", [] {}, QString()},
        {"a failure of the program's own kind shows its text",
         [] { throw AppError(QStringLiteral("Нет подключения к базе данных ЗОРВ")); },
         QStringLiteral("Нет подключения к базе данных ЗОРВ")},
        {"a fault of the program", [] { throw std::out_of_range("setCell: column 5 is outside grid"); }, internal},
        {"any other exception", [] { throw std::runtime_error("basic_string::_M_create"); }, internal},
        {"not even an exception", [] { throw 42; }, internal},
        {"memory", [] { throw std::bad_alloc(); }, QStringLiteral("Недостаточно памяти: операция прервана")},
    };
    for (const Case& c : cases) {
        // A fresh ScriptedBoxes for each case, so a box from one case never counts in the next.
        ScriptedBoxes boxes;
        // runGuarded returns true exactly when nothing was shown.
        EXPECT_EQ(runGuarded(boxes, c.handler), c.shown.isEmpty()) << c.what;
        EXPECT_EQ(boxes.messages(), c.shown.isEmpty() ? QStringList() : QStringList{c.shown}) << c.what;
        for (const auto& shown : boxes.shown) {
            // Every box is an error box without a caption of its own.
            EXPECT_EQ(shown.icon, ModalBoxes::Icon::Error) << c.what;
            EXPECT_TRUE(shown.caption.isEmpty()) << c.what;  // the application title
        }
    }
}

}  // namespace
