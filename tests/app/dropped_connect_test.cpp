// Start-up against a ZORV host that drops connection attempts (a firewall, a powered-off server
// behind a router): the system would retry each attempt for minutes, but every connect is given
// up when DbConnectTimeout runs out, and the search goes on to its next step as after any
// failed connect. The default place, "localhost", leads to the dropping port here: the client
// takes its default port from FIREBIRD's firebird.conf, read once per process.
#include "app/zorv_location.h"
#include "common/abandonable_call.h"
#include "common/program_settings.h"
#include "scripted_boxes.h"
#include "silent_listener.h"
#include "zorvdb/database.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr quint16 kDroppingPort = ZV_TEST_FB_PORT + 150;

// Runs each call on the caller's thread and records how long it took.
struct TimedWait : BusyWait {
    void run(const QString& what, const std::function<void(WaitSignal&)>& call) override
    {
        texts << what;
        const Clock::time_point start = Clock::now();
        struct Record {
            std::vector<Clock::duration>& took;
            Clock::time_point start;
            ~Record() { took.push_back(Clock::now() - start); }
        } record{took, start};
        WaitSignal signal;
        call(signal);
    }
    QStringList texts;
    std::vector<Clock::duration> took;
};

TEST(DroppedConnect, EachStartUpStepGivesUpAtTheLimit)
{
    DroppingListener dropping(kDroppingPort);
    ASSERT_TRUE(dropping.dropping()) << "port " << kDroppingPort;
    QTemporaryDir root;
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QByteArray("RemoteServicePort = ") + QByteArray::number(kDroppingPort) + '\n');
    conf.close();
    qputenv("FIREBIRD", QFile::encodeName(root.path()));

    QTemporaryDir settingsDir;
    setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
    constexpr int kLimit = 2;
    openProgramSettings()->setValue(QStringLiteral("DbConnectTimeout"), kLimit);

    ScriptedBoxes boxes;
    boxes.script({ScriptedBoxes::typed(QStringLiteral("127.0.0.1/%1").arg(kDroppingPort))});
    TimedWait wait;
    zorvdb::Database db;
    ZorvLocation where;
    LocateZorvDatabase(db, where, boxes, 2046, wait);

    // The default place, the typed host, the Program Files directory: the prompt comes after the
    // first, the message after the last.
    ASSERT_EQ(wait.took.size(), 3u);
    for (Clock::duration took : wait.took) {
        EXPECT_GE(took, std::chrono::seconds(kLimit) - 100ms);
        EXPECT_LE(took, std::chrono::seconds(kLimit) + 2s);
    }
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("БД ЗОРВ не найдена"));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("Ошибка подключения к БД ЗОРВ"));
    EXPECT_FALSE(db.connected());
    EXPECT_GT(givenUpCallsRunning(), 0) << "the attempts are left to end on their own";
    setProgramSettingsFile(QString());
}

}  // namespace
