/*
 * Checks that ImportProgressDialog shows nothing for runs of at most kShowAbove contracts. Larger
 * runs get an application-modal window naming the contract in hand. Its stop button makes the next
 * beforeContract return false, and runEnded removes the window.
 */
#include "import/import_progress_dialog.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(ImportProgressDialog, FewContractsShowNoWindow)
{
    ImportProgressDialog progress(nullptr);
    // Every call, up to k equal to the total, has kShowAbove as the total, so none of them opens a
    // window.
    for (int k = 1; k <= ImportProgressDialog::kShowAbove; ++k)
        EXPECT_TRUE(progress.beforeContract(k, ImportProgressDialog::kShowAbove, QStringLiteral("К-1")));
    EXPECT_EQ(progress.window(), nullptr);
}

TEST(ImportProgressDialog, ModalWindowStopsTheRunAfterTheContractInHand)
{
    QWidget mainWindow;
    mainWindow.show();
    ImportProgressDialog progress(&mainWindow);

    ASSERT_TRUE(progress.beforeContract(1, 5, QStringLiteral("К-17")));
    QProgressDialog* window = progress.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->labelText(), QStringLiteral("Контракт 1 из 5: К-17"));
    EXPECT_TRUE(progress.beforeContract(2, 5, QStringLiteral("К-18")));
    // The value counts the contracts finished before the one in hand: 1 while contract 2 is being
    // started.
    EXPECT_EQ(window->value(), 1);

    // The click arrives while contract 2 is in hand; contract 3 is not started.
    QPushButton* stop = window->findChild<QPushButton*>();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("Остановить"));
    stop->click();
    EXPECT_FALSE(progress.beforeContract(3, 5, QStringLiteral("К-19")));

    progress.runEnded();
    EXPECT_EQ(progress.window(), nullptr);
}

