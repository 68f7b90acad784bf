// Contracts the ZORV database already holds: which agreements count, and a commit whose answer
// is lost on the way back.
#include "transfer_fixture.h"

#include "import/already_in_zorv.h"
#include "import/contract_reader.h"
#include "tcp_proxy.h"

#include <QtEndian>

using contractxml::contract;

namespace {

const QString kCustomerInn = QStringLiteral("7701234567");

using tcpproxy::TcpProxy;

// Firebird's wire protocol (XDR, big-endian words): a client chunk that ends with a commit
// request, op_commit (30) and a transaction handle, possibly after deferred requests sent with
// it. Readable only on a server without wire encryption.
bool isFirebirdCommit(const QByteArray& chunk)
{
    constexpr quint32 kOpCommit = 30;
    if (chunk.size() < 8 || chunk.size() > 64 || chunk.size() % 4 != 0)
        return false;
    const auto* tail = reinterpret_cast<const uchar*>(chunk.constData() + chunk.size() - 8);
    return qFromBigEndian<quint32>(tail) == kOpCommit && qFromBigEndian<quint32>(tail + 4) < 0x10000;
}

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
    std::optional<QHash<QString, ContractPresence::Found>> check(const QString& databaseName)
    {
        return alreadyInZorv.find(databaseName, kCustomerInn, contractList(dm.XMLDocumentVWS));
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
    EXPECT_FALSE(alreadyInZorv.find(where.databaseNameFor(kYear), QString(),
                                    contractList(dm.XMLDocumentVWS))
                     .has_value());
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
        ctx.agreementWritten = [this](const QString& name, qint64 id) {
            return alreadyInZorv.agreementExists(name, id);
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
};

TEST_F(InDoubtCommitTest, ACommitCarriedOutWhoseAnswerIsLostCountsAsWritten)
{
    load({contract(QStringLiteral("A"), 2), contract(QStringLiteral("B"))}, {true, false});
    proxy.breakOnce(isFirebirdCommit, TcpProxy::Break::AfterAnswer);

    TransferContext ctx = contextWithCheck();
    const QString error = errorOf([&] { ContractImportClick(ctx); });

    ASSERT_TRUE(proxy.broke());
    EXPECT_FALSE(error.isEmpty());  // the broken connection itself is still reported
    EXPECT_EQ(agreements(), 1);
    EXPECT_EQ(outcomes(), QStringList{QStringLiteral(
                              "Связь с сервером прервана при подтверждении записи, но контракт записан в БД ЗОРВ")});
    EXPECT_EQ(logMarks(), QStringLiteral("0"));
    EXPECT_EQ(successCnt.caption, QStringLiteral("1 шт."));
    EXPECT_EQ(failCnt.caption, QStringLiteral("0 шт."));
    EXPECT_EQ(gridIds(), QStringList{QStringLiteral("B")});
    EXPECT_FALSE(presence.isMarked(QStringLiteral("A")));
}

TEST_F(InDoubtCommitTest, ACommitThatNeverReachedTheServerStaysAFailure)
{
    load({contract(QStringLiteral("A"), 2)});
    proxy.breakOnce(isFirebirdCommit, TcpProxy::Break::BeforeForwarding);

    TransferContext ctx = contextWithCheck();
    const QString error = errorOf([&] { ContractImportClick(ctx); });

    ASSERT_TRUE(proxy.broke());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(agreements(), 0);
    EXPECT_EQ(logMarks(), QStringLiteral("1"));
    EXPECT_TRUE(outcomes().first().startsWith(QStringLiteral("Ошибка на сервере: "))) << outcomes().first().toStdString();
    EXPECT_EQ(failCnt.caption, QStringLiteral("1 шт."));
    EXPECT_EQ(gridIds(), QStringList{QStringLiteral("A")});
    EXPECT_FALSE(presence.isMarked(QStringLiteral("A")));
}

TEST_F(InDoubtCommitTest, WhenTheOutcomeCannotBeLearntTheRowIsMarkedToBeChecked)
{
    load({contract(QStringLiteral("A"))});
    proxy.breakOnce(isFirebirdCommit, TcpProxy::Break::AfterAnswer);
    TransferContext ctx = contextWithCheck();
    ctx.agreementWritten = [](const QString&, qint64) { return std::optional<bool>(); };

    errorOf([&] { ContractImportClick(ctx); });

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
    ContractImportClick(again);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().kind, ScriptedBoxes::Shown::Choice);
    EXPECT_TRUE(boxes.shown.first().text.contains(QStringLiteral("К-A")));
    EXPECT_EQ(agreements(), 1);
    EXPECT_EQ(gridMarks(), QStringLiteral("0"));
}

}  // namespace
