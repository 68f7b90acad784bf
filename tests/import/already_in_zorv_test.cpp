// Contracts the ZORV database already holds: which agreements count, and a commit whose answer
// is lost on the way back.
#include "transfer_fixture.h"

#include "import/already_in_zorv.h"
#include "import/contract_reader.h"
#include "tcp_proxy.h"

#include "common/busy_wait.h"
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

using contractxml::contract;

namespace {

const QString kCustomerInn = QStringLiteral("7701234567");

using tcpproxy::TcpProxy;

using fbtest::isFirebirdCommit;

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

class AlreadyInZorvTest : public TransferTest {
protected:
    // The road a refresh takes: the reading started, then finished without a window.
    std::optional<QHash<QString, ContractPresence::Found>> check(const QString& databaseName,
                                                                 const QString& customerInn = kCustomerInn)
    {
        alreadyInZorv.startReading(databaseName, customerInn);
        return alreadyInZorv.finish(contractList(dm.XMLDocumentVWS), DirectWait::instance(), QString());
    }

    AlreadyInZorvCheck alreadyInZorv;
};

// An agreement typed into ZORV by hand counts when customer, number, date and supplier INN are
// those of the contract and it is not deleted; a difference in any one of them does not. Blanks
// typed around the number do not count as a difference.
TEST_F(AlreadyInZorvTest, AnAgreementMarksOnlyTheContractItWasWrittenFor)
{
    struct Case {
        const char* id;
        qint64 clientInn;
        qint64 executerInn;
        int date;
        int deleted;
        bool marks;
        const char* numberFormat = "К-%1";
    };
    const Case cases[] = {
        {"SAME", 7701234567, 7712345678, 20260315, 0, true},
        {"OTHERSUPPLIER", 7701234567, 7723456789, 20260315, 0, false},
        {"OTHERDATE", 7701234567, 7712345678, 20260316, 0, false},
        {"OTHERCUSTOMER", 7709876543, 7712345678, 20260315, 0, false},
        {"DELETED", 7701234567, 7712345678, 20260315, 1, false},
        {"PADDED", 7701234567, 7712345678, 20260315, 0, true, "  К-%1 "},
    };
    std::vector<contractxml::Contract> contracts;
    int id = 500;
    for (const Case& c : cases) {
        contracts.push_back(contract(QString::fromLatin1(c.id)));
        fresh.exec(QStringLiteral("insert into AGREEMENTS (ID, INNERNUMBER, SUMMA, DOCNUMBER, AGREEMENTDATE, "
                                  "CLIENT_INN, EXECUTER_INN, ISDELETED, BUDGETREF) values "
                                  "(%1, %2, 1234.56, '%3', %4, %5, %6, %7, 1)")
                       .arg(id)
                       .arg(id + 7000)
                       .arg(QString::fromUtf8(c.numberFormat).arg(QString::fromLatin1(c.id)))
                       .arg(c.date)
                       .arg(c.clientInn)
                       .arg(c.executerInn)
                       .arg(c.deleted));
        ++id;
    }
    contracts.push_back(contract(QStringLiteral("NEW")));
    load(contracts, std::vector<bool>(contracts.size(), false));

    const auto found = check(where.databaseNameFor(kYear));

    ASSERT_TRUE(found.has_value());
    for (const Case& c : cases)
        EXPECT_EQ(found->contains(QString::fromLatin1(c.id)), c.marks) << c.id;
    EXPECT_FALSE(found->contains(QStringLiteral("NEW")));
    ASSERT_TRUE(found->contains(QStringLiteral("SAME")));
    EXPECT_EQ(found->value(QStringLiteral("SAME")).agreementId, 500);
    EXPECT_EQ(found->value(QStringLiteral("SAME")).innerNumber, 7500);

    ContractPresence presence;
    presence.setChecked(*found);
    EXPECT_EQ(presence.toolTip(QStringLiteral("SAME")),
              QStringLiteral("Уже есть в БД ЗОРВ: внутренний номер 7500, ID 500, сумма 1234,56"));
    EXPECT_EQ(presence.statusLine(contractsGrid), QStringLiteral("Уже есть в БД ЗОРВ: 2"));

    // A contract the transfer writes is found by the next check, the others stay as they were.
    contractsGrid.setMark(contractsGrid.dataRowCount(), kMarkTagged);
    transfer();
    ASSERT_EQ(outcomes(), QStringList{QStringLiteral("Импорт завершен успешно")});
    const auto after = check(where.databaseNameFor(kYear));
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->contains(QStringLiteral("NEW")));
    EXPECT_EQ(after->size(), 3);
}

// An agreement whose key cannot be read is passed over; the others still mark their contracts.
// A contract ID that occurs twice is judged by its first element, the one a transfer writes.
TEST_F(AlreadyInZorvTest, UnreadableAgreementsAndRepeatedIdsDoNotSpoilTheCheck)
{
    const auto insert = [this](int id, const QString& number, const QString& executerInn) {
        fresh.exec(QStringLiteral("insert into AGREEMENTS (ID, INNERNUMBER, SUMMA, DOCNUMBER, AGREEMENTDATE, "
                                  "CLIENT_INN, EXECUTER_INN, ISDELETED, BUDGETREF) values "
                                  "(%1, %2, 1, '%3', 20260315, 7701234567, %4, 0, 1)")
                       .arg(id)
                       .arg(id + 7000)
                       .arg(number, executerInn));
    };
    insert(500, QStringLiteral("К-HUGE"), QStringLiteral("1e20"));
    insert(501, QStringLiteral("К-NULL"), QStringLiteral("null"));
    insert(502, QStringLiteral("К-SAME"), QStringLiteral("7712345678"));
    insert(503, QStringLiteral("К-SECOND"), QStringLiteral("7712345678"));
    auto firstWritten = contract(QStringLiteral("DUP"));
    firstWritten.fields[QStringLiteral("DOC_NUMBER")] = QStringLiteral("К-FIRST");
    auto secondInZorv = contract(QStringLiteral("DUP"));
    secondInZorv.fields[QStringLiteral("DOC_NUMBER")] = QStringLiteral("К-SECOND");
    load({contract(QStringLiteral("HUGE")), contract(QStringLiteral("NULL")), contract(QStringLiteral("SAME")),
          firstWritten, secondInZorv},
         std::vector<bool>(5, false));

    const auto found = check(where.databaseNameFor(kYear));

    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->keys(), QList<QString>{QStringLiteral("SAME")});
}

TEST_F(AlreadyInZorvTest, WithoutADatabaseTheCheckSaysSoAndMarksNothing)
{
    load({contract(QStringLiteral("A"))});
    EXPECT_FALSE(check(QStringLiteral("localhost:C:\\Nowhere\\karvex1999.gdb")).has_value());
    EXPECT_FALSE(check(where.databaseNameFor(kYear), QString()).has_value());
    EXPECT_TRUE(boxes.shown.isEmpty());

    ContractPresence presence;
    presence.setCheckFailed();
    EXPECT_FALSE(presence.isMarked(QStringLiteral("A")));
    EXPECT_EQ(presence.statusLine(contractsGrid),
              QStringLiteral("Нет связи с БД ЗОРВ: не проверено, какие контракты там уже есть"));

    // The database comes back: the same object checks again.
    EXPECT_TRUE(check(where.databaseNameFor(kYear)).has_value());
}

// The connection breaks at the commit: through a proxy of the test's own, on a server whose wire
// is not encrypted, so that the proxy sees the commit request go by.
class InDoubtCommitTest : public AlreadyInZorvTest {
protected:
    InDoubtCommitTest()
    {
        const QString file = dir.filePath(QStringLiteral("karvex2026.gdb"));
        fbtest::createDatabase(file, kYear, server.info());
        fbtest::mapAlias(aliasFor(kYear), file, server.info());
        where.serverHost = QStringLiteral("127.0.0.1/%1").arg(proxy.port());
        directName = QStringLiteral("127.0.0.1/%1:%2").arg(server.info().port).arg(aliasFor(kYear));
    }
    ~InDoubtCommitTest() override
    {
        dm.ZORVDatabase.close();
        alreadyInZorv.close();
    }

    TransferContext contextWithCheck()
    {
        TransferContext ctx = context();
        ctx.presence = &presence;
        ctx.settleLostCommit = [this](const ContractPresence::InDoubt& commit, const QString&) {
            WaitSignal signal;
            return alreadyInZorv.settleLostCommit(commit, signal, lostCommitWait);
        };
        return ctx;
    }
    qint64 agreements() const
    {
        return fbtest::rows(directName, QStringLiteral("select count(*) from AGREEMENTS")).first().first().toInt64();
    }

    fbtest::ExtraServer server{ZV_TEST_FB_PORT + 111, QStringLiteral("Disabled")};
    QTemporaryDir dir;
    TcpProxy proxy{quint16(server.info().port)};
    QString directName;
    ContractPresence presence;
    std::chrono::milliseconds lostCommitWait{10000};
};

TEST_F(InDoubtCommitTest, ACommitCarriedOutWhoseAnswerIsLostCountsAsWritten)
{
    load({contract(QStringLiteral("A"), 2), contract(QStringLiteral("B"))}, {true, false});
    proxy.breakOnce(isFirebirdCommit, TcpProxy::Break::AfterAnswer);

    TransferContext ctx = contextWithCheck();
    const QString error = errorOf([&] { transferTagged(ctx); });

    ASSERT_TRUE(proxy.broke());
    // The broken connection itself is still reported, in the program's words first.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Связь с сервером БД ЗОРВ прервалась при подтверждении записи, но "
                                                "контракт К-A записан в БД ЗОРВ. Перенос остановлен.\n\n")))
        << error.toStdString();
    EXPECT_GT(error.size(), error.indexOf(u'\n') + 2) << "the client library's text follows";
    EXPECT_EQ(agreements(), 1);
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral(
                              "Связь с сервером прервана при подтверждении записи, но контракт записан в БД ЗОРВ")});
    EXPECT_EQ(logMarks(), QStringLiteral("0"));
    EXPECT_EQ(successCnt.caption, QStringLiteral("1 шт."));
    EXPECT_EQ(failCnt.caption, QStringLiteral("0 шт."));
    EXPECT_EQ(gridIds(), QStringList{QStringLiteral("B")});
    EXPECT_FALSE(presence.isMarked(QStringLiteral("A")));
}

// Only the client's side of the link breaks once the commit request has left (a NAT or VPN
// reset), while the server holds that commit a moment: a commit trigger waits for a row another
// connection keeps locked. A look-up at once would find nothing; the program waits for the lost
// connection's transaction to end. Released within the wait: written. Held beyond it: left in
// doubt, marked, asked about, and never written a second time.
TEST_F(InDoubtCommitTest, ACommitTheServerIsStillCarryingOutIsNeverTakenForNotWritten)
{
    fbtest::holdAgreementCommitsOnLock(directName);
    struct Case {
        const char* id;
        int holdMs;
        int waitMs;
        bool settled;
    };
    const Case cases[] = {{"HELD", 1500, 15000, true}, {"LONGER", 4000, 800, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        contractsGrid.clearDataRows();
        logGrid.setDataRowCount(0);
        load({contract(id, 2)});
        const qint64 before = agreements();
        lostCommitWait = std::chrono::milliseconds(c.waitMs);

        zorvdb::Database holder;
        holder.setDatabaseName(directName);
        holder.open();
        zorvdb::Transaction holderTra(holder);
        zorvdb::Query hold(holder, holderTra);
        hold.sqlAdd(fbtest::kLockHoldingUpdate);
        hold.execSQL();
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
            holderTra.rollback();
        });

        proxy.breakOnce(isFirebirdCommit, TcpProxy::Break::ClientSideOnly);
        QElapsedTimer run;
        run.start();
        TransferContext ctx = contextWithCheck();
        const QString error = errorOf([&] { transferTagged(ctx); });
        const qint64 ran = run.elapsed();
        release.join();
        holder.close();

        ASSERT_TRUE(proxy.broke());
        EXPECT_FALSE(error.isEmpty());
        RecordProperty(std::string("runMs") + c.id, std::to_string(ran));
        if (c.settled) {
            EXPECT_GE(ran, c.holdMs) << "the end of the run waited for the commit";
            EXPECT_EQ(agreements(), before + 1);
            EXPECT_EQ(outcomes(), QStringList{QStringLiteral("Связь с сервером прервана при подтверждении записи, "
                                                             "но контракт записан в БД ЗОРВ")});
            EXPECT_EQ(gridIds(), QStringList{});
            EXPECT_FALSE(presence.isMarked(id));
            continue;
        }
        EXPECT_LT(ran, c.holdMs) << "the wait is bounded";
        EXPECT_EQ(logMarks(), QStringLiteral("1"));
        EXPECT_TRUE(outcomes().first().contains(QStringLiteral("неизвестно"))) << outcomes().first().toStdString();
        EXPECT_EQ(gridIds(), QStringList{id});
        const auto doubt = presence.inDoubt(id);
        ASSERT_TRUE(doubt.has_value());
        EXPECT_GT(doubt->attachmentId, 0);
        EXPECT_TRUE(presence.toolTip(id).startsWith(
            QStringLiteral("Не проверено, есть ли в БД ЗОРВ: проверьте перед повторным переносом")));

        // The server carries the commit out once the lock is gone.
        QElapsedTimer committed;
        committed.start();
        while (agreements() == before && committed.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(agreements(), before + 1);

        // A check that cannot run keeps the mark; tagged again, the contract is asked about first,
        // and skipping it writes nothing.
        presence.setCheckFailed();
        ASSERT_TRUE(presence.inDoubt(id).has_value());
        contractsGrid.setMark(1, kMarkTagged);
        boxes.shown.clear();
        boxes.scriptChoices({1});
        TransferContext again = contextWithCheck();
        transferTagged(again);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown.first().kind, ScriptedBoxes::Shown::Choice);
        EXPECT_EQ(agreements(), before + 1);

        // A check that ran finds the agreement the lost commit wrote: the doubt is settled.
        const auto found = check(where.databaseNameFor(kYear));
        ASSERT_TRUE(found.has_value());
        presence.setChecked(*found);
        EXPECT_FALSE(presence.inDoubt(id).has_value());
        ASSERT_TRUE(presence.found(id).has_value());
        EXPECT_EQ(presence.found(id)->agreementId, doubt->agreementId);
    }
}

TEST_F(InDoubtCommitTest, ACommitThatNeverReachedTheServerStaysAFailure)
{
    load({contract(QStringLiteral("A"), 2)});
    proxy.breakOnce(isFirebirdCommit, TcpProxy::Break::BeforeForwarding);

    TransferContext ctx = contextWithCheck();
    const QString error = errorOf([&] { transferTagged(ctx); });

    ASSERT_TRUE(proxy.broke());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Связь с сервером БД ЗОРВ прервалась при подтверждении записи; "
                                                "контракт К-A не записан. Перенос остановлен.\n\n")))
        << error.toStdString();
    EXPECT_EQ(agreements(), 0);
    EXPECT_EQ(logMarks(), QStringLiteral("1"));
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral(
                              "Связь с сервером прервана при подтверждении записи; контракт не записан в БД ЗОРВ")});
    EXPECT_EQ(failCnt.caption, QStringLiteral("1 шт."));
    EXPECT_EQ(gridIds(), QStringList{QStringLiteral("A")});
    EXPECT_FALSE(presence.isMarked(QStringLiteral("A")));
}

TEST_F(InDoubtCommitTest, WhenTheOutcomeCannotBeLearntTheRowIsMarkedToBeChecked)
{
    load({contract(QStringLiteral("A"))});
    proxy.breakOnce(isFirebirdCommit, TcpProxy::Break::AfterAnswer);
    TransferContext ctx = contextWithCheck();
    ctx.settleLostCommit = [](const ContractPresence::InDoubt&, const QString&) { return CommitFate::Unknown; };

    errorOf([&] { transferTagged(ctx); });

    ASSERT_TRUE(proxy.broke());
    EXPECT_EQ(logMarks(), QStringLiteral("1"));
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral("Связь с сервером прервана при подтверждении записи; записан "
                                                     "ли контракт в БД ЗОРВ, неизвестно. Проверьте перед повторным "
                                                     "переносом")});
    EXPECT_EQ(gridIds(), QStringList{QStringLiteral("A")});
    ASSERT_TRUE(presence.inDoubt(QStringLiteral("A")).has_value());
    EXPECT_EQ(presence.statusLine(contractsGrid), QStringLiteral("проверить перед повторным переносом: 1"));

    // Tagged again, it is asked about before anything is written; skipping writes nothing.
    contractsGrid.setMark(1, kMarkTagged);
    boxes.scriptChoices({1});
    TransferContext again = contextWithCheck();
    transferTagged(again);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().kind, ScriptedBoxes::Shown::Choice);
    EXPECT_TRUE(boxes.shown.first().text.contains(QStringLiteral("К-A")));
    EXPECT_EQ(agreements(), 1);
    EXPECT_EQ(gridMarks(), QStringLiteral("0"));
}

}  // namespace
