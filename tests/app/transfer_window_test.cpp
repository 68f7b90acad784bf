// The transfer as the window runs it (offscreen, against the private Firebird server): the boxes
// it asks with.
#include "app/qt_modal_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the question box that is about to open by `act` on it, and records its buttons.
struct QuestionAnswerer {
    QStringList buttons;
    QString defaultButton;

    void answerNext(const std::function<void(QMessageBox*)>& act)
    {
        QTimer::singleShot(0, [this, act] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            act(box);
        });
    }
};

TEST(QuestionBox, NoIsTheDefaultAndTheAnswerToClosing)
{
    QtModalBoxes boxes;
    struct Case {
        const char* what;
        std::function<void(QMessageBox*)> act;
        bool answer;
    };
    const Case cases[] = {
        {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"Да",
         [](QMessageBox* box) {
             for (QAbstractButton* b : box->buttons())
                 if (b->text() == QStringLiteral("Да"))
                     b->click();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestionAnswerer answerer;
        answerer.answerNext(c.act);
        EXPECT_EQ(boxes.question(QStringLiteral("Перенести?")), c.answer);
        EXPECT_EQ(answerer.buttons.size(), 2);
        EXPECT_TRUE(answerer.buttons.contains(QStringLiteral("Да")));
        EXPECT_TRUE(answerer.buttons.contains(QStringLiteral("Нет")));
        EXPECT_EQ(answerer.defaultButton, QStringLiteral("Нет"));
    }
}

}  // namespace
