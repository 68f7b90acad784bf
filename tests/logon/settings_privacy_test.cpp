// The stored password must never sit in a file others can read, not even for the moment a save
// takes. The save runs in a child process that stops at the entry and the exit of each of its
// system calls; at every stop the test reads the whole folder. Files change only through system
// calls, so this sees every state the folder passes through. Linux only (ptrace).
#include "logon/auth_params.h"
#include "logon/password_scrambling.h"
#include "temp_settings.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX

#include <QDir>
#include <QFile>
#include <QSet>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SettingsPrivacy : public TempSettings {
protected:
    // Looks at every file of the folder; a file that holds the secret, or that the save made
    // (anything but the settings file itself and its lock file), must be owner-only.
    void look(const QByteArray& secret)
    {
        const QDir folder(dir.path());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QByteArray file = QFile::encodeName(folder.filePath(name));
            struct stat st {};
            if (::lstat(file.constData(), &st) != 0)
                continue;  // gone between the listing and the look
            const bool isLock = name.endsWith(QStringLiteral(".lock"));  // PID and host name only
            const bool isSettings = folder.filePath(name) == path();
            QFile f(folder.filePath(name));
            const bool holdsSecret = f.open(QIODevice::ReadOnly) && f.readAll().contains(secret);
            if (holdsSecret && isSettings)
                settingsWithSecretSeen = true;
            if (!isLock && !isSettings)
                madeBySave.insert(name);
            const bool open = (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
            if (open && (holdsSecret || (!isLock && !isSettings)))
                exposed << QStringLiteral("%1 %2").arg(name).arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
        }
    }

    QStringList exposed;
    QSet<QString> madeBySave;
    bool settingsWithSecretSeen = false;
};

TEST_F(SettingsPrivacy, SaveFromAFileOthersCanReadNeverExposesThePassword)
{
    store(QStringLiteral("ID"), QStringLiteral("7701234567"));
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    const QString password = QStringLiteral("secret");
    const QByteArray secret = ScramblePassword(password, [](int) { return 0; }).toUtf8();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        SaveAuthParams(QStringLiteral("IVANOV"), password);
        ::_exit(0);
    }

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int stops = 0;
    int pendingSignal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(intptr_t(pendingSignal))) != 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            GTEST_SKIP() << "this system does not let a process trace its child";
        }
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        pendingSignal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
        ++stops;
        look(secret);
    }
    look(secret);

    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(stops, 10);
    EXPECT_TRUE(exposed.isEmpty()) << exposed.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(madeBySave.isEmpty()) << "the temporary file of the save was seen";
    EXPECT_TRUE(settingsWithSecretSeen);
    EXPECT_EQ(stored(QStringLiteral("ID")).toString(), QStringLiteral("7701234567"));
    EXPECT_EQ(stored(QStringLiteral("Password")).toByteArray(), secret);
}

}  // namespace

#endif
