/*
 * Tests how a password is scrambled for the settings file and read back, and how the user name and
 * scrambled password are saved and loaded. Scrambling shifts the character at place i (from 0) by
 * 2(i+1). It wraps the result in six random characters, drawn as lowercase, uppercase, digit,
 * digit, uppercase, lowercase. The random source is injectable, so the tests can predict the
 * output. The settings tests run on a temporary settings fixture and cover round trips, missing or
 * short values, file permissions and an unusable path.
 */
#include "logon/auth_params.h"
#include "logon/password_scrambling.h"
#include "temp_settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <vector>

namespace {

TEST(PasswordScrambling, WrapsShiftedCharactersInDrawsOfTheRightKindsInOrder)
{
    // Records the bound of each draw and answers 1, 2, 3 and so on in turn, so each wrap character
    // shows which draw made it.
    std::vector<int> bounds;
    int next = 0;
    const QString stored = ScramblePassword(QStringLiteral("abc"), [&](int bound) {
        bounds.push_back(bound);
        return ++next;
    });
    // Traced: draws 1 and 2 of 26 give 'b' and 'C', and 3 of 10 gives '3'. 'abc' shifted by 2, 4
    // and 6 gives 'cfi'. Then 4 of 10, 5 of 26 and 6 of 26 give '4', 'F' and 'g'.
    EXPECT_EQ(stored, QStringLiteral("bC3cfi4Fg"));
    EXPECT_EQ(bounds, (std::vector<int>{26, 26, 10, 10, 26, 26}));

    const WrapRandom highest = [](int bound) { return bound - 1; };
    EXPECT_EQ(ScramblePassword(QStringLiteral("abc"), highest), QStringLiteral("zZ9cfi9Zz"));
    EXPECT_EQ(ScramblePassword(QString(), highest), QStringLiteral("zZ99Zz"));
}

TEST(PasswordScrambling, ReadingDropsTheWrapAndShiftsBack)
{
    // Reading drops three characters at each end and takes 2, 4, 6 and so on off the rest. The
    // six-, five- and zero-character cases give an empty password, and the last case shows 1 - 2
    // wrapping to 0xFFFF.
    const struct {
        QString stored;
        QString pass;
    } cases[] = {
        {QStringLiteral("xY1cfi2Zz"), QStringLiteral("abc")},
        {QStringLiteral("aA00Aa"), QString()},      // six characters: empty
        {QStringLiteral("aA0Aa"), QString()},       // five characters: empty
        {QString(), QString()},
        {QStringLiteral("aA0c0Aa"), QStringLiteral("a")},
        {QStringLiteral("aA0") + QChar(0x0001) + QStringLiteral("0Aa"), QString(QChar(0xFFFF))},  // modulo 65536
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnscramblePassword(c.stored), c.pass) << c.stored.toStdString();
}

class StoredCredentials : public TempSettings {};

TEST_F(StoredCredentials, AbcIsStoredAsNineCharactersWithCfiInTheMiddle)
{
    setWrapRandom({});  // the program's own generator
    SaveAuthParams(QStringLiteral("IVANOV"), QStringLiteral("abc"));

    EXPECT_EQ(stored(QStringLiteral("Username")).toString(), QStringLiteral("IVANOV"));
    const QString pass = stored(QStringLiteral("Password")).toString();
    // The exact wrap characters depend on the real generator, so only their kinds around the
    // shifted 'cfi' are checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z][A-Z][0-9]cfi[0-9][A-Z][a-z]$")).match(pass).hasMatch())
        << pass.toStdString();
}

// Every character a user can type must come back exactly, including those whose shifted code
// lands on NUL, on a surrogate or on a character that means something to the settings file.
TEST_F(StoredCredentials, EveryTypedCharacterReadsBackExactly)
{
    QString printable;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        printable += QChar(c);
    QString hangul;  // long enough to shift syllables into the surrogate range
    // Syllables 0xD790 to 0xD7A3, shifted by up to 120 at the sixtieth place, pass into 0xD800 and
    // above.
    for (int i = 0; i < 60; ++i)
        hangul += QChar(char16_t(0xD790 + i % 20));
    const QString toNul = QStringLiteral("xx") + QChar(char16_t(0x10000 - 6));  // third character lands on 0
    QString fullwidth;
    for (int i = 0; i < 130; ++i)
        fullwidth += QChar(char16_t(0xFF10 + i % 10));  // wraps past 0xFFFF

    const QString passwords[] = {
        QString(),
        QStringLiteral("a"),
        printable,
        QStringLiteral("Пароль ёЁ №1"),
        QStringLiteral("  =;\"\\#,@Variant(x) "),
        QStringLiteral("\t\r\n"),
        QString::fromUtf8("😀 emoji 𝄞"),
        hangul,
        toNul,
        fullwidth,
    };
    for (const QString& pass : passwords) {
        // A user name that looks like QSettings' own @Variant(...) notation must also come back
        // exactly as typed.
        SaveAuthParams(QStringLiteral("@Variant(A,B)"), pass);
        QString user;
        QString loaded;
        LoadAuthParams(user, loaded);
        EXPECT_EQ(user, QStringLiteral("@Variant(A,B)"));
        EXPECT_EQ(loaded, pass) << pass.toStdString();
    }
}

TEST_F(StoredCredentials, MissingValuesLeaveTheArgumentsAsTheyWere)
{
    QString user = QStringLiteral("keep");
    QString pass = QStringLiteral("keep");
    LoadAuthParams(user, pass);
    EXPECT_EQ(user, QStringLiteral("keep"));
    EXPECT_EQ(pass, QStringLiteral("keep"));

    store(QStringLiteral("Username"), QStringLiteral("PETROV"));
    LoadAuthParams(user, pass);
    EXPECT_EQ(user, QStringLiteral("PETROV"));
    EXPECT_EQ(pass, QStringLiteral("keep"));

    // A stored value too short to hold a password still replaces the argument, with an empty
    // string.
    store(QStringLiteral("Password"), QStringLiteral("aA0Aa"));
    LoadAuthParams(user, pass);
    EXPECT_EQ(pass, QString());
}

TEST_F(StoredCredentials, SettingsFileIsReadableByItsOwnerOnly)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

    // A file that does not exist yet, in a folder that does not exist yet.
    const QString fresh = dir.filePath(QStringLiteral("config/zorv2velmar.ini"));
    setProgramSettingsFile(fresh);
    SaveAuthParams(QStringLiteral("IVANOV"), QStringLiteral("secret"));
    EXPECT_EQ(QFile::permissions(fresh), ownerOnly);

    // A file that another part of the program made readable by everyone.
    setProgramSettingsFile(path());
    store(QStringLiteral("ID"), QStringLiteral("localhost"));
    // Opening the file to group and other readers means the save must narrow it back while keeping
    // its other keys.
    QFile::setPermissions(path(), QFile::permissions(path()) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    SaveAuthParams(QStringLiteral("IVANOV"), QStringLiteral("secret"));
    EXPECT_EQ(QFile::permissions(path()), ownerOnly);
    EXPECT_EQ(stored(QStringLiteral("ID")).toString(), QStringLiteral("localhost"));
}

TEST_F(StoredCredentials, UnusableSettingsAreIgnoredQuietly)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken")));
    setProgramSettingsFile(dir.filePath(QStringLiteral("taken")));  // a folder, not a file

    // A path that cannot be a file makes saving a no-op without an exception, and loading leaves
    // the arguments empty.
    EXPECT_NO_THROW(SaveAuthParams(QStringLiteral("IVANOV"), QStringLiteral("secret")));
    QString user;
    QString pass;
    LoadAuthParams(user, pass);
    EXPECT_EQ(user, QString());
    EXPECT_EQ(pass, QString());
}

}  // namespace
