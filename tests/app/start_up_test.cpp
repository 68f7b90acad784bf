// Start-up against the real private Firebird server: finding the year's database with its
// fallbacks, re-connecting to another year, and settling the customer INN.
#include "app/customer_inn.h"
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/zorv_location.h"
#include "common/guarded.h"
#include "common/program_settings.h"
#include "fake_vws_test_env.h"
#include "fb_test_server.h"
#include "grids/grid_operations.h"
#include "import/journal_settle.h"
#include "scripted_boxes.h"
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Icon = ModalBoxes::Icon;

// Builds the year's file name under ZorvLocation's default directory: for 2041 that is the default
// directory followed by "karvex2041.gdb". Tests map this alias onto a fresh file so the first
// attempt of LocateZorvDatabase finds it.
QString defaultAlias(int year) { return ZorvLocation::defaultDirectory() + QStringLiteral("karvex%1.gdb").arg(year); }
// The same file name under the program files directory. The search reaches this fallback only
// after the address box has been answered, as the tests on 2043 and 2044 show.
QString programFilesAlias(int year)
{
    return ZorvLocation::programFilesDirectory() + QStringLiteral("karvex%1.gdb").arg(year);
}

// Each test uses a year of its own, so aliases mapped by one test never help another.
class Location : public ::testing::Test {
protected:
    // The tests script the answers the boxes give with script(). Afterwards they read back what
    // was shown: shown holds every box, input prompts included, while messages() holds only the
    // message texts.
    ScriptedBoxes boxes;
    // The connection that LocateZorvDatabase and ConnectYearDatabase open. The tests judge the
    // outcome by connected() and databaseName().
    zorvdb::Database db;
    // Keeps the host and directory the search settled on, so later connections to other years
    // reuse them without asking again.
    ZorvLocation where;
};

// The default alias exists on the local server, so the first name tried connects and no box of any
// kind appears.
TEST_F(Location, FoundAtOnceAsksNothing)
{
    fbtest::FreshDatabase fresh(2041);
    fbtest::mapAlias(defaultAlias(2041), fresh.file());

    LocateZorvDatabase(db, where, boxes, 2041);

    EXPECT_TRUE(db.connected());
    // The expected name shows that the first attempt uses the host "localhost" and the default
    // directory C:\Ambrel\ZORV\Database\.
    EXPECT_EQ(db.databaseName(), QStringLiteral("localhost:C:\\Ambrel\\ZORV\\Database\\karvex2041.gdb"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The file exists only on an extra server on the test port plus 3. Every local attempt therefore
// fails, and the search asks for a server address, which the script answers.
TEST_F(Location, FoundOnTheTypedServer)
{
    fbtest::ExtraServer other(ZV_TEST_FB_PORT + 3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("karvex2042.gdb"));
    fbtest::createDatabase(file, 2042, other.info());
    fbtest::mapAlias(defaultAlias(2042), file, other.info());
    // The host is written as "address/port", and it is used unchanged as the host part of the
    // database name.
    const QString typedHost = QStringLiteral("127.0.0.1/%1").arg(ZV_TEST_FB_PORT + 3);
    boxes.script({ScriptedBoxes::typed(typedHost)});

    LocateZorvDatabase(db, where, boxes, 2042);

    // Exactly one box is shown, the address prompt, and it proposes nothing.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, ScriptedBoxes::Shown::Input);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("БД ЗОРВ не найдена"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("IP Адрес сервера ЗОРВ"));
    EXPECT_EQ(boxes.shown[0].proposal, QString());
    EXPECT_TRUE(db.connected());
    // After the typed host the default directory is tried first, and it succeeds here, so the
    // program files directory is never reached.
    EXPECT_EQ(db.databaseName(), typedHost + QStringLiteral(":") + defaultAlias(2042));
    // Closed here because other is destroyed at the end of this body, while db lives on in the
    // fixture until after it.
    db.close();
}

// Only the program files alias exists. Answering "localhost" leads the search there without any
// message, and where keeps that host and directory.
TEST_F(Location, FoundInTheProgramFilesDirectory)
{
    fbtest::FreshDatabase fresh(2043);
    fbtest::mapAlias(programFilesAlias(2043), fresh.file());
    boxes.script({ScriptedBoxes::typed(QStringLiteral("localhost"))});

    LocateZorvDatabase(db, where, boxes, 2043);

    EXPECT_TRUE(db.connected());
    EXPECT_EQ(db.databaseName(), QStringLiteral("localhost:") + programFilesAlias(2043));
    EXPECT_TRUE(boxes.messages().isEmpty());
    // The transfer re-connects on the settled host and directory.
    EXPECT_EQ(where.databaseNameFor(2042), QStringLiteral("localhost:") + programFilesAlias(2042));
}

// No alias exists for 2044. Cancelling the address box ends the search with one error message and
// the connection closed.
TEST_F(Location, NothingFoundSaysSoOnceAndLeavesTheConnectionClosed)
{
    boxes.script({ScriptedBoxes::cancel()});

    LocateZorvDatabase(db, where, boxes, 2044);

    EXPECT_FALSE(db.connected());
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Ошибка подключения к БД ЗОРВ")});
    EXPECT_EQ(boxes.shown.last().icon, Icon::Error);
    // A cancelled address box leaves the host empty: the names begin with ':'.
    EXPECT_EQ(db.databaseName(), QStringLiteral(":") + programFilesAlias(2044));
}

// The first call settles on localhost and the default directory. ConnectYearDatabase then switches
// years on that same location: 2045 exists and connects silently, while the missing 2047 gives the
// connection error and leaves db closed.
TEST_F(Location, ReconnectsToAnotherYearAndReportsAMissingOne)
{
    fbtest::FreshDatabase thisYear(2046), lastYear(2045);
    fbtest::mapAlias(defaultAlias(2046), thisYear.file());
    fbtest::mapAlias(defaultAlias(2045), lastYear.file());
    LocateZorvDatabase(db, where, boxes, 2046);
    ASSERT_TRUE(db.connected());

    ConnectYearDatabase(db, where, boxes, 2045);
    EXPECT_TRUE(db.connected());
    EXPECT_EQ(db.databaseName(), QStringLiteral("localhost:") + defaultAlias(2045));
    EXPECT_TRUE(boxes.messages().isEmpty());

    ConnectYearDatabase(db, where, boxes, 2047);
    EXPECT_FALSE(db.connected());
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Ошибка подключения к БД ЗОРВ")});
}

// --- the customer INN ---

class CustomerInn : public ::testing::Test {
protected:
    // Points the program settings at a temporary ini file, then opens db on the fresh database.
    // The fixture members are already constructed by this time, so fresh exists.
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
        db.setDatabaseName(fresh.name());
        db.open();
    }
    // Clears the settings file name, so the ini file in settingsDir, which is removed with the
    // fixture, is no longer the program's settings file.
    void TearDown() override
    {
        db.close();
        setProgramSettingsFile(QString());
    }

    // The INN goes into the SQL unquoted, so it must be digits only, for example "7701234567".
    void addAgreement(int id, const QString& clientInn)
    {
        fresh.exec(QStringLiteral("insert into AGREEMENTS (ID, CLIENT_INN, BUDGETREF) values (%1, %2, 1)")
                       .arg(id)
                       .arg(clientInn));
    }
    // Writes the key ID straight into the same ini file, as if an earlier run had stored an INN.
    // SettleCustomerInn then offers it as the proposal.
    void storeId(const QString& id)
    {
        QSettings(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("ID"), id);
    }
    // Returns an invalid QVariant when the key ID was never written.
    QVariant storedId() const
    {
        return QSettings(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")), QSettings::IniFormat)
            .value(QStringLiteral("ID"));
    }
    // SettleCustomerInn reads the agreements through dict and writes the result into controls.
    void settle() { SettleCustomerInn(dict, boxes, controls); }
    // Counts only the input prompts; message boxes are left out.
    int prompts() const
    {
        return int(std::count_if(boxes.shown.begin(), boxes.shown.end(),
                                 [](const ScriptedBoxes::Shown& s) { return s.kind == ScriptedBoxes::Shown::Input; }));
    }

    QTemporaryDir settingsDir;
    fbtest::FreshDatabase fresh{2026};
    zorvdb::Database db;
    // Members are built in declaration order, so db exists before tra binds to it and both exist
    // before dict. They are destroyed in reverse order, so dict and tra go before db.
    zorvdb::Transaction tra{db};
    zorvdb::Query dict{db, tra};
    ScriptedBoxes boxes;
    MainControls controls;
};

// Both agreements name the same INN, so it is taken as it stands, with no box, and shown in the
// label.
TEST_F(CustomerInn, OneCustomerInTheDatabaseIsTakenWithoutAsking)
{
    addAgreement(1, QStringLiteral("7701234567"));
    addAgreement(2, QStringLiteral("7701234567"));

    settle();

    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(controls.customerInn, QStringLiteral("7701234567"));
    EXPECT_EQ(controls.jurPesLabelCaption, QStringLiteral("ЗОРВ: ИНН ЮЛ 7701234567"));
}

// Trace: "7711111111" matches no agreement, so a message appears and the prompt returns. Both
// prompts propose the stored "7700000001". The second answer, "7709876543", matches agreement 2,
// so it is accepted and replaces the stored value.
TEST_F(CustomerInn, SeveralCustomersRefuseAnUnknownInnAndProposeTheStoredOneAgain)
{
    addAgreement(1, QStringLiteral("7701234567"));
    addAgreement(2, QStringLiteral("7709876543"));
    storeId(QStringLiteral("7700000001"));
    boxes.script({ScriptedBoxes::typed(QStringLiteral("7711111111")), ScriptedBoxes::typed(QStringLiteral("7709876543"))});

    settle();

    ASSERT_EQ(prompts(), 2);
    for (const auto& shown : boxes.shown) {
        if (shown.kind != ScriptedBoxes::Shown::Input)
            continue;
        EXPECT_EQ(shown.caption, QStringLiteral("ИНН юридического лица не определен"));
        EXPECT_EQ(shown.text, QStringLiteral("Введите ИНН"));
        EXPECT_EQ(shown.proposal, QStringLiteral("7700000001"));
    }
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("В БД ЗОРВ не найдены контракты заказчика с ИНН 7711111111")});
    EXPECT_EQ(controls.customerInn, QStringLiteral("7709876543"));
    EXPECT_EQ(storedId().toString(), QStringLiteral("7709876543"));
}

// Cancelling falls back to the stored "7701234567". It matches agreement 1, so it is taken after a
// single prompt.
TEST_F(CustomerInn, CancellingTestsTheStoredProposal)
{
    addAgreement(1, QStringLiteral("7701234567"));
    addAgreement(2, QStringLiteral("7709876543"));
    storeId(QStringLiteral("7701234567"));
    boxes.script({ScriptedBoxes::cancel()});

    settle();

    EXPECT_EQ(prompts(), 1);
    EXPECT_EQ(controls.customerInn, QStringLiteral("7701234567"));
}

// With no agreements any number is accepted. "12a" is refused with an error, while "0123" is shown
// as typed but stored as "123".
TEST_F(CustomerInn, NoAgreementsAcceptAnyNumberAndStoreItWithoutLeadingZero)
{
    boxes.script({ScriptedBoxes::typed(QStringLiteral("12a")), ScriptedBoxes::typed(QStringLiteral("0123"))});

    settle();

    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Значение 12a не может быть ИНН.")});
    // shown[0] is the first prompt and shown[1] the refusal that follows it.
    EXPECT_EQ(boxes.shown[1].icon, Icon::Error);
    EXPECT_EQ(controls.customerInn, QStringLiteral("0123"));
    EXPECT_EQ(controls.jurPesLabelCaption, QStringLiteral("ЗОРВ: ИНН ЮЛ 0123"));
    EXPECT_EQ(storedId().toString(), QStringLiteral("123"));
}

// An empty answer sets no INN, makes the label read "НЕ УКАЗАН" and writes no key ID at all.
TEST_F(CustomerInn, AnEmptyAnswerLeavesNoInnAndStoresNothing)
{
    addAgreement(1, QStringLiteral("7701234567"));
    addAgreement(2, QStringLiteral("7709876543"));
    boxes.script({ScriptedBoxes::typed(QString())});

    settle();

    EXPECT_EQ(prompts(), 1);
    EXPECT_TRUE(controls.customerInn.isEmpty());
    EXPECT_EQ(controls.jurPesLabelCaption, QStringLiteral("ЗОРВ: ИНН ЮЛ НЕ УКАЗАН"));
    EXPECT_FALSE(storedId().isValid());
}

// --- the window's creation as a whole ---

class Creation : public ::testing::Test {
protected:
    // Redirects the settings as CustomerInn does but opens no database; each test maps its own
    // year.
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
    }
    void TearDown() override { setProgramSettingsFile(QString()); }

    QTemporaryDir settingsDir;
    ScriptedBoxes boxes;
    // Declared after boxes, so boxes is constructed before the data module that receives it and
    // destroyed after it.
    TDataModule1 dataModule{boxes};
};

TEST_F(Creation, OpensTheCurrentYearAndSetsTheControls)
{
    fbtest::FreshDatabase fresh(2048);
    fbtest::mapAlias(defaultAlias(2048), fresh.file());
    fresh.exec(QStringLiteral("insert into AGREEMENTS (ID, CLIENT_INN, BUDGETREF) values (1, 7701234567, 1)"));
    MainLogic logic(dataModule, boxes, [] { return 2048; });

    // runGuarded returns true here, where creation completes. It returns false in the tests
    // without a database, after the error messages have been shown.
    ASSERT_TRUE(runGuarded(boxes, [&] { logic.FormCreate(); }));

    // The year list holds the previous year and the current one, with the current year selected.
    EXPECT_EQ(logic.controls.contractYearItems, (QStringList{QStringLiteral("2047"), QStringLiteral("2048")}));
    EXPECT_EQ(logic.controls.contractYearText(), QStringLiteral("2048"));
    EXPECT_EQ(logic.controls.jurPesLabelCaption, QStringLiteral("ЗОРВ: ИНН ЮЛ 7701234567"));
    EXPECT_TRUE(logic.controls.velmarLogonBtnEnabled);
    EXPECT_FALSE(logic.controls.velmarLogoffBtnEnabled);
    EXPECT_FALSE(logic.controls.contractsUpdateBtnEnabled);
    EXPECT_FALSE(logic.controls.contractImportEnabled);
    // Row 0 of each grid holds the column captions.
    EXPECT_EQ(logic.logGrid.cell(3, 0), QStringLiteral("Результат импорта"));
    EXPECT_EQ(logic.contractsGrid.cell(4, 0), QStringLiteral("Предмет контракта"));

    // The label click shows the connection's name in a plain message with no icon.
    logic.JurPesLabelClick();
    EXPECT_EQ(boxes.messages().last(), QStringLiteral("ZORVDatabase:localhost:C:\\Ambrel\\ZORV\\Database\\karvex2048.gdb"));
    EXPECT_EQ(boxes.shown.last().icon, Icon::None);

    // Closing without a session sends nothing and closes the connection.
    logic.FormClose();
    EXPECT_FALSE(dataModule.ZORVDatabase.connected());
}

// Two runs each hold a started record and no outcome, as if each had been killed mid-commit. Both
// name the same database, where only agreement 1 exists.
TEST_F(Creation, TheStartSettlesContractsThatAKilledRunLeftInTheJournal)
{
    fbtest::FreshDatabase fresh(2043);
    fbtest::mapAlias(defaultAlias(2043), fresh.file());
    fresh.exec(QStringLiteral("insert into AGREEMENTS (ID, CLIENT_INN, BUDGETREF) values (1, 7701234567, 1)"));
    QTemporaryDir folder;
    TransferJournal journal(folder.path());
    // A run of the year before, killed during its first commit (agreement 1 went through) and
    // one of this year killed during a commit that did not (agreement 2).
    const QString database = QStringLiteral("localhost:") + defaultAlias(2043);
    const auto started = [&](int year, const QString& number, qint64 id) {
        journal.beginRun(QStringLiteral("DEMO"), year, database);
        journal.addStarted(number, QStringLiteral("10.00"), QStringLiteral("Альфа"), id);
        journal.endRun();
    };
    started(2042, QStringLiteral("К-1"), 1);
    started(2043, QStringLiteral("К-2"), 2);
    MainLogic logic(dataModule, boxes, [] { return 2043; });
    // Points logic's journal at the same folder, so FormCreate finds both unsettled runs.
    logic.journal = TransferJournal(folder.path());

    ASSERT_TRUE(runGuarded(boxes, [&] { logic.FormCreate(); }));

    // After settling, each year's file holds three records: the title, the started record and the
    // settled outcome. In the outcome, field 8 says whether the agreement is in the database ("да"
    // for 2042, "нет" for 2043) and field 9 holds its ID.
    for (const auto& [year, success] : {std::pair{2042, QStringLiteral("да")}, std::pair{2043, QStringLiteral("нет")}}) {
        QFile file(journal.filePath(year));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QStringList> records = journalRecords(QString::fromUtf8(file.readAll()));
        ASSERT_EQ(records.size(), 3) << year;
        EXPECT_EQ(records[2][8], success);
        EXPECT_EQ(records[2][9], year == 2042 ? QStringLiteral("1") : QStringLiteral("2"));
    }
    EXPECT_EQ(logic.journalNote, QString());
    logic.FormClose();
}

// No alias exists for 2049 and the address box gets an empty answer. FormCreate then fails,
// showing the connection error and the failing query's text, and leaves all three buttons enabled
// and import disabled.
TEST_F(Creation, WithoutADatabaseTheWindowStillOpensInItsLayoutState)
{
    MainLogic logic(dataModule, boxes, [] { return 2049; });
    boxes.script({ScriptedBoxes::typed(QString())});

    EXPECT_FALSE(runGuarded(boxes, [&] { logic.FormCreate(); }));

    const QStringList shown = boxes.messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Ошибка подключения к БД ЗОРВ"));
    EXPECT_FALSE(shown[1].isEmpty());  // the failing INN query's own text, by the general rule
    EXPECT_EQ(logic.controls.jurPesLabelCaption, QStringLiteral("ЗОРВ: ИНН ЮЛ"));
    EXPECT_TRUE(logic.controls.velmarLogonBtnEnabled);
    EXPECT_TRUE(logic.controls.velmarLogoffBtnEnabled);
    EXPECT_TRUE(logic.controls.contractsUpdateBtnEnabled);
    EXPECT_FALSE(logic.controls.contractImportEnabled);

    // The program goes on: the label click still answers, naming the last name tried.
    logic.JurPesLabelClick();
    // The last name tried has an empty host and the program files directory.
    EXPECT_TRUE(boxes.messages().last().startsWith(QStringLiteral("ZORVDatabase::C:\\Program Files\\")));
}

// Even after a failed creation, logging on and refreshing still fill the contracts grid and add no
// messages beyond the two from creation.
TEST_F(Creation, WithoutADatabaseALogonAndARefreshStillFillTheGrid)
{
    FakeVwsTestEnv env;
    env.server().addAccount(QStringLiteral("IVANOV"), QStringLiteral("pw"));
    env.server().setContractPath(QStringLiteral(ZV_DEMO_CONTRACTS));
    MainLogic logic(dataModule, boxes, [] { return 2037; });
    boxes.script({ScriptedBoxes::typed(QString())});
    EXPECT_FALSE(runGuarded(boxes, [&] { logic.FormCreate(); }));
    ASSERT_EQ(boxes.messages().size(), 2);

    ASSERT_TRUE(runGuarded(boxes, [&] {
        logic.session().logIn(QStringLiteral("IVANOV"), QStringLiteral("pw"));
        logic.VelmarAuthEvent();
    }));
    EXPECT_TRUE(runGuarded(boxes, [&] { logic.ContractsUpdateBtnClick(); }));

    EXPECT_EQ(boxes.messages().size(), 2) << boxes.messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(logic.contractsGrid.dataRowCount(), 0);
    // The ContractId column is zero-width, but every row still carries an ID in it.
    EXPECT_EQ(logic.contractsGrid.columnWidth(ContractsColumn::ContractId), 0);
    for (int row = 1; row <= logic.contractsGrid.dataRowCount(); ++row)
        EXPECT_FALSE(logic.contractsGrid.cell(ContractsColumn::ContractId, row).isEmpty()) << row;
    EXPECT_TRUE(logic.controls.contractsUpdateBtnEnabled);
    EXPECT_TRUE(logic.controls.contractImportEnabled);
}

}  // namespace
