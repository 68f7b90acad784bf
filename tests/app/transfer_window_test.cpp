// The transfer as the window runs it (offscreen, against the private Firebird server): the boxes
// it asks with, and the program being ended while a run goes on.
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/main_window.h"
#include "app/qt_modal_boxes.h"
#include "app/termination_signals.h"
#include "app/zorv_location.h"
#include "common/busy_wait.h"
#include "common/busy_window.h"
#include "common/program_settings.h"
#include "contract_xml.h"
#include "fb_test_server.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "import/import_progress_dialog.h"
#include "import/transfer_context.h"
#include "scripted_boxes.h"
#include "tcp_proxy.h"
#include "vws/doc_reader.h"
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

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

// Ending the program while a run goes on: the run stops as with the progress window's stop
// (the contracts done stay written, the ones not reached stay tagged), then the window closes
// the normal way, closing the database only after the run.
TEST(TransferWindow, EndingTheProgramDuringARunStopsItThenCloses)
{
    constexpr int kYear = 2026;
    struct Case {
        const char* what;
        bool bySignal;
    };
    const Case cases[] = {{"the window's close", false},
#ifdef Q_OS_UNIX
                          {"SIGTERM", true}
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir settingsDir;
        setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
        fbtest::FreshDatabase zorv(kYear);
        fbtest::mapAlias(ZorvLocation::defaultDirectory() + QStringLiteral("karvex%1.gdb").arg(kYear), zorv.file());

        ScriptedBoxes boxes;
        TDataModule1 dm(boxes);
        MainLogic logic(dm, boxes, [] { return kYear; });
        TForm_zorv2velmar window(logic, boxes);
        logic.controls.contractYearItems = {QString::number(kYear - 1), QString::number(kYear)};
        logic.controls.contractYearIndex = 1;
        logic.controls.contractImportEnabled = true;
        GridUpdate(logic.logGrid, 1);
        GridUpdate(logic.contractsGrid, 2);
        std::vector<contractxml::Contract> contracts;
        for (const char* id : {"A", "B", "C", "D", "E"})
            contracts.push_back(contractxml::contract(QString::fromLatin1(id), 2));
        ASSERT_TRUE(loadDocumentText(dm.XMLDocumentVWS, contractxml::document(contracts)));
        for (const auto& k : contracts) {
            const int r = logic.contractsGrid.appendRow();
            logic.contractsGrid.setCell(0, r, k.fields.at(QStringLiteral("DOC_NUMBER")));
            logic.contractsGrid.setCell(ContractsColumn::ContractId, r, k.id);
            logic.contractsGrid.setMark(r, kMarkTagged);
        }
        window.showState();
        window.show();

        bool signalled = false;
        if (c.bySignal)
            installTerminationSignals(&window, [&] {
                signalled = true;
                window.close();
            });

        // The request to end arrives while the window takes its events between contracts 2 and 3.
        struct Ender : TransferProgress {
            std::function<void()> end;
            QList<bool> connected;
            TDataModule1* dm = nullptr;
            bool beforeContract(int index, int, const QString&) override
            {
                connected << dm->ZORVDatabase.connected();
                if (index == 3)
                    end();
                return true;
            }
        } ender;
        ender.dm = &dm;
        ender.end = [&] {
            if (!c.bySignal) {
                window.close();
                return;
            }
            std::raise(SIGTERM);
            QElapsedTimer waited;
            waited.start();
            while (!signalled && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        };
        logic.setTransferProgress(&ender);

        window.findChild<QPushButton*>(QStringLiteral("ContractImport"))->click();

        if (c.bySignal) {
            EXPECT_TRUE(signalled);
        }
        EXPECT_EQ(ender.connected, (QList<bool>{true, true, true}));  // contracts 1, 2 and the stop
        EXPECT_EQ(zorv.rows(QStringLiteral("select DOCNUMBER from AGREEMENTS order by ID")).size(), 2);
        EXPECT_EQ(zorv.scalar(QStringLiteral("select count(*) from PAYMENTSCHEDULE")).toInt64(), 4);
        EXPECT_EQ(logic.logGrid.dataRowCount(), 2);
        ASSERT_EQ(logic.contractsGrid.dataRowCount(), 3);
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(logic.contractsGrid.mark(r), kMarkTagged) << r;
        // Then the window closed the normal way.
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(dm.ZORVDatabase.connected());
        EXPECT_FALSE(logic.transferRunning());
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.messages().join(u'\n').toStdString();
        setProgramSettingsFile(QString());
    }
}

#ifdef Q_OS_UNIX
// SIGTERM while a contract's statement waits for another connection's lock: the run stops as
// with the progress window's stop (the window says «Остановка…», the statement is cancelled
// about a second later, the contract rolled back and logged), then the window closes the
// normal way.
TEST(TransferWindow, ASignalDuringAHangingStatementCancelsItASecondLaterThenCloses)
{
    constexpr int kYear = 2026;
    QTemporaryDir settingsDir;
    setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
    fbtest::FreshDatabase zorv(kYear);
    fbtest::mapAlias(ZorvLocation::defaultDirectory() + QStringLiteral("karvex%1.gdb").arg(kYear), zorv.file());

    ScriptedBoxes boxes;
    TDataModule1 dm(boxes);
    MainLogic logic(dm, boxes, [] { return kYear; });
    TForm_zorv2velmar window(logic, boxes);
    ImportProgressDialog progress(&window);
    logic.setTransferProgress(&progress);
    logic.controls.contractYearItems = {QString::number(kYear - 1), QString::number(kYear)};
    logic.controls.contractYearIndex = 1;
    logic.controls.contractImportEnabled = true;
    GridUpdate(logic.logGrid, 1);
    GridUpdate(logic.contractsGrid, 2);
    std::vector<contractxml::Contract> contracts;
    for (const char* id : {"A", "B"})
        contracts.push_back(contractxml::contract(QString::fromLatin1(id), 2));
    ASSERT_TRUE(loadDocumentText(dm.XMLDocumentVWS, contractxml::document(contracts)));
    for (const auto& k : contracts) {
        const int r = logic.contractsGrid.appendRow();
        logic.contractsGrid.setCell(0, r, k.fields.at(QStringLiteral("DOC_NUMBER")));
        logic.contractsGrid.setCell(ContractsColumn::ContractId, r, k.id);
        logic.contractsGrid.setMark(r, kMarkTagged);
    }
    window.showState();
    window.show();

    // Another connection holds the agreement IDs the run is about to draw, uncommitted.
    zorvdb::Database other;
    other.setDatabaseName(zorv.name());
    other.open();
    zorvdb::Transaction otherTra(other);
    zorvdb::Query hold(other, otherTra);
    for (int ahead = 1; ahead <= 3; ++ahead) {
        hold.sqlClear();
        hold.sqlAdd(QStringLiteral("insert into AGREEMENTS(ID, BUDGETREF) select gen_id(g_Shared, 0) + %1, 1 from RDB$DATABASE").arg(ahead));
        hold.execSQL();
    }

    // Should the statement never be cancelled, the lock goes after a while: the test then fails on
    // its bound instead of hanging.
    QTimer::singleShot(8000, [&] {
        if (otherTra.inTransaction())
            otherTra.rollback();
    });
    installTerminationSignals(&window, [&] { window.endOnRequest(); });
    QElapsedTimer sinceSignal;
    QTimer::singleShot(800, [&] {
        sinceSignal.start();
        std::raise(SIGTERM);
    });
    QString labelWhileStopping;
    QTimer::singleShot(800 + 500, [&] {
        if (progress.window())
            labelWhileStopping = progress.window()->labelText();
    });

    window.findChild<QPushButton*>(QStringLiteral("ContractImport"))->click();
    const qint64 ended = sinceSignal.elapsed();
    otherTra.rollback();
    other.close();

    ASSERT_TRUE(sinceSignal.isValid());
    EXPECT_GE(ended, ImportProgressDialog::kCancelAfterStopMs - 100);
    EXPECT_LT(ended, ImportProgressDialog::kCancelAfterStopMs + 2000);
    EXPECT_EQ(labelWhileStopping, ImportProgressDialog::caption(1, 2, contracts[0].fields.at(QStringLiteral("DOC_NUMBER")))
                                      + QStringLiteral("\nОстановка…"));
    ASSERT_EQ(logic.logGrid.dataRowCount(), 1);
    EXPECT_TRUE(logic.logGrid.cell(3, 1).contains(cancelledByUserText())) << logic.logGrid.cell(3, 1).toStdString();
    EXPECT_EQ(logic.failCnt.count, 1);
    EXPECT_EQ(zorv.scalar(QStringLiteral("select count(*) from AGREEMENTS")).toInt64(), 0);
    EXPECT_EQ(zorv.scalar(QStringLiteral("select count(*) from PAYMENTSCHEDULE")).toInt64(), 0);
    ASSERT_EQ(logic.contractsGrid.dataRowCount(), 2) << "nothing written, nothing removed";
    EXPECT_EQ(logic.contractsGrid.mark(2), kMarkTagged) << "not reached";
    // Then the window closed the normal way.
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(dm.ZORVDatabase.connected());
    EXPECT_FALSE(logic.transferRunning());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.messages().join(u'\n').toStdString();
    setProgramSettingsFile(QString());
}

// Someone who does not wait for the normal end sends the signal again: the program ends at once.
TEST(TerminationSignals, ASecondSignalEndsTheProgramAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QObject owner;
            installTerminationSignals(&owner, [] {});
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

// SIGTERM while a message box is open over the window: the box is closed as by its close
// button, the step that opened it goes on, then the window closes the normal way.
TEST(TransferWindow, ASignalClosesAnOpenBoxFirstThenTheWindow)
{
    QTemporaryDir settingsDir;
    setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
    QtModalBoxes boxes;
    TDataModule1 dm(boxes);
    MainLogic logic(dm, boxes, [] { return 2026; });
    TForm_zorv2velmar window(logic, boxes);
    window.show();
    installTerminationSignals(&window, [&] { window.endOnRequest(); });

    bool answer = true;
    bool visibleAfterBox = false;
    QTimer::singleShot(300, [] { std::raise(SIGTERM); });
    answer = boxes.question(QStringLiteral("Перенести?"));
    visibleAfterBox = window.isVisible();
    QElapsedTimer waited;
    waited.start();
    while (window.isVisible() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    EXPECT_FALSE(answer) << "closed as by its close button: «Нет»";
    EXPECT_TRUE(visibleAfterBox) << "the window waits until the step that opened the box has gone on";
    EXPECT_FALSE(window.isVisible());
    setProgramSettingsFile(QString());
}
#endif

// The look-up that settles a lost commit at the end of a run waits in the busy window, off the
// window's thread. Here only the client's side of the link broke at the commit, the server holds
// that commit on a lock, and then the link stops carrying data at all: «Отмена» or closing the
// window ends the wait within a few seconds, the contract is left in doubt, and nothing is ever
// half-written.
TEST(TransferWindow, TheLookUpAfterALostCommitIsGivenUpWhenTheServerStopsAnswering)
{
    constexpr int kYear = 2026;
    fbtest::ExtraServer server(ZV_TEST_FB_PORT + 111, QStringLiteral("Disabled"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("karvex2026.gdb"));
    const QString alias = ZorvLocation::defaultDirectory() + QStringLiteral("karvex%1.gdb").arg(kYear);
    fbtest::createDatabase(file, kYear, server.info());
    fbtest::mapAlias(alias, file, server.info());
    const QString direct = QStringLiteral("127.0.0.1/%1:%2").arg(server.info().port).arg(alias);
    fbtest::holdAgreementCommitsOnLock(direct);
    tcpproxy::TcpProxy proxy(quint16(server.info().port));
    const auto count = [&](const QString& sql) { return fbtest::rows(direct, sql).first().first().toInt64(); };

    struct Case {
        const char* id;
        bool byClosing;
    };
    for (const Case c : {Case{"CANCEL", false}, Case{"CLOSE", true}}) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        QTemporaryDir settingsDir;
        setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
        ScriptedBoxes boxes;
        TDataModule1 dm(boxes);
        MainLogic logic(dm, boxes, [] { return kYear; });
        logic.journal = TransferJournal(settingsDir.path());
        TForm_zorv2velmar window(logic, boxes);
        BusyWindow busy(&window);
        logic.setBusyWait(busy);
        logic.location.serverHost = QStringLiteral("127.0.0.1/%1").arg(proxy.port());
        logic.controls.contractYearItems = {QString::number(kYear - 1), QString::number(kYear)};
        logic.controls.contractYearIndex = 1;
        logic.controls.contractImportEnabled = true;
        GridUpdate(logic.logGrid, 1);
        GridUpdate(logic.contractsGrid, 2);
        const auto k = contractxml::contract(id, 2);
        ASSERT_TRUE(loadDocumentText(dm.XMLDocumentVWS, contractxml::document({k})));
        const int r = logic.contractsGrid.appendRow();
        logic.contractsGrid.setCell(0, r, k.fields.at(QStringLiteral("DOC_NUMBER")));
        logic.contractsGrid.setCell(ContractsColumn::ContractId, r, k.id);
        logic.contractsGrid.setMark(r, kMarkTagged);
        window.showState();
        window.show();

        zorvdb::Database holder;
        holder.setDatabaseName(direct);
        holder.open();
        zorvdb::Transaction holderTra(holder);
        zorvdb::Query hold(holder, holderTra);
        hold.sqlAdd(fbtest::kLockHoldingUpdate);
        hold.execSQL();
        proxy.breakOnce(fbtest::isFirebirdCommit, tcpproxy::TcpProxy::Break::ClientSideOnly);

        // Once the look-up waits in its window, the link stops; a moment later the user gives up.
        QElapsedTimer sinceGivenUp;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (sinceGivenUp.isValid() || !busy.window() || !busy.window()->isVisible())
                return;
            if (!proxy.stalled()) {
                proxy.setStalled(true);
                return;
            }
            driver.stop();
            QTimer::singleShot(700, [&] {
                sinceGivenUp.start();
                if (c.byClosing)
                    window.close();
                else if (busy.window())
                    busy.window()->findChild<QPushButton*>()->click();
            });
        });
        driver.start(50);

        window.findChild<QPushButton*>(QStringLiteral("ContractImport"))->click();
        const qint64 afterGivingUp = sinceGivenUp.isValid() ? sinceGivenUp.elapsed() : -1;
        driver.stop();

        ASSERT_TRUE(proxy.broke());
        ASSERT_GE(afterGivingUp, 0) << "the look-up waited in the busy window";
        testing::Test::RecordProperty(std::string("givenUpMs") + c.id, std::to_string(afterGivingUp));
        EXPECT_LT(afterGivingUp, 3000);
        EXPECT_EQ(logic.logGrid.dataRowCount(), 1);
        EXPECT_TRUE(logic.logGrid.cell(3, 1).contains(QStringLiteral("неизвестно")))
            << logic.logGrid.cell(3, 1).toStdString();
        EXPECT_TRUE(logic.presence.inDoubt(id).has_value());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown.first().text.startsWith(
            QStringLiteral("Связь с сервером БД ЗОРВ прервалась при подтверждении записи; записан ли контракт %1, "
                           "неизвестно").arg(k.fields.at(QStringLiteral("DOC_NUMBER")))))
            << boxes.shown.first().text.toStdString();
        EXPECT_EQ(window.isVisible(), !c.byClosing);

        // The link and the lock come back: the server ends the commit it held, whole.
        proxy.setStalled(false);
        holderTra.rollback();
        holder.close();
        QElapsedTimer settled;
        settled.start();
        const QString mine = QStringLiteral(" from AGREEMENTS where DOCNUMBER = '%1'").arg(k.fields.at(QStringLiteral("DOC_NUMBER")));
        while (count(QStringLiteral("select count(*)") + mine) == 0 && settled.elapsed() < 10000)
            QTest::qWait(100);
        EXPECT_EQ(count(QStringLiteral("select count(*)") + mine), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from PAYMENTSCHEDULE where AGREEMENTREF in (select ID") + mine + u')'), 2);
        EXPECT_EQ(count(QStringLiteral("select count(*) from PAYMENTSCHEDULE where AGREEMENTREF not in "
                                       "(select ID from AGREEMENTS)")), 0);
        window.close();
        proxy.cutConnections();
        setProgramSettingsFile(QString());
    }
}

}  // namespace
