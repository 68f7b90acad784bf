/*
 * Tests the loopback TcpProxy against an echo server that runs in a thread of its own, so the test
 * thread can block on its client sockets while the proxy and the server keep serving. Each test
 * builds a fresh EchoServer and a TcpProxy aimed at its port, connects a QTcpSocket to
 * proxy.port() and drives it through exchange(), which writes a request and reads until as many
 * bytes are back. The tests cover delayed carrying with turn counting, cutConnections(), every
 * Break mode of breakOnce(), and setStalled().
 */
#include "tcp_proxy.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// An echo server in a thread of its own: each chunk it reads goes back as it came.
class EchoServer {
public:
    EchoServer()
    {
        // Once anchor_ lives in thread_, each lambda queued on it runs there; the blocking call
        // below makes the constructor wait, so port_ is set before port() can be read.
        anchor_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(&anchor_, [this] {
            // Created inside thread_, so the server and the sockets it hands out belong to that
            // thread and are served by its event loop.
            server_ = new QTcpServer;
            server_->listen(QHostAddress::LocalHost, 0);
            port_ = server_->serverPort();
            QObject::connect(server_, &QTcpServer::newConnection, server_, [this] {
                // Drains every pending connection; each socket writes back whatever one read gives
                // it, so a request that arrives in pieces is echoed in pieces.
                while (QTcpSocket* s = server_->nextPendingConnection())
                    QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->write(s->readAll()); });
            });
        }, Qt::BlockingQueuedConnection);
    }
    ~EchoServer()
    {
        // Runs in thread_, before its loop stops; the sockets from nextPendingConnection() are the
        // server's children and go with it.
        QMetaObject::invokeMethod(&anchor_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    quint16 port() const { return port_; }

private:
    QThread thread_;
    QObject anchor_;  // moved to thread_: what runs there is queued on it
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
};

// Sends `request` and reads until as many bytes have come back.
QByteArray exchange(QTcpSocket& s, const QByteArray& request)
{
    s.write(request);
    s.waitForBytesWritten(5000);
    QByteArray answer;
    // Stops once at least as many bytes as were sent have come back, or after 5 s with nothing
    // new, so a lost answer gives a shorter or empty result instead of a hang.
    while (answer.size() < request.size() && s.waitForReadyRead(5000))
        answer += s.readAll();
    return answer;
}

TEST(TcpProxy, CarriesBytesBothWaysAndCountsTurns)
{
    EchoServer echo;
    // A 4 ms round trip makes every chunk wait 4 / 2 = 2 ms in each direction.
    tcpproxy::TcpProxy proxy(echo.port(), std::chrono::milliseconds(4));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, proxy.port());
    ASSERT_TRUE(client.waitForConnected(5000));

    const QByteArray big(300000, 'x');
    EXPECT_EQ(exchange(client, "first"), QByteArray("first"));
    EXPECT_EQ(exchange(client, big), big);
    EXPECT_EQ(exchange(client, "third"), QByteArray("third"));
    // A big request arrives in several chunks, still one turn.
    EXPECT_EQ(proxy.turns(), 3);

    proxy.resetTurns();
    EXPECT_EQ(exchange(client, "again"), QByteArray("again"));
    // After the reset, the next client chunk follows an answer and counts as one turn.
    EXPECT_EQ(proxy.turns(), 1);
}

TEST(TcpProxy, CutConnectionsBreaksTheLinkAndAcceptsNewOnes)
{
    EchoServer echo;
    tcpproxy::TcpProxy proxy(echo.port());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, proxy.port());
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_EQ(exchange(client, "ping"), QByteArray("ping"));

    proxy.cutConnections();
    // By the time cutConnections() returns, the client may already be unconnected or still be
    // about to learn of the abort; either way passes.
    EXPECT_TRUE(client.state() == QAbstractSocket::UnconnectedState || client.waitForDisconnected(5000));

    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, proxy.port());
    ASSERT_TRUE(next.waitForConnected(5000));
    EXPECT_EQ(exchange(next, "pong"), QByteArray("pong"));
}

// The chosen request breaks its connection, before it is passed on or once it was answered;
// other requests and later connections are carried as usual.
TEST(TcpProxy, BreakOnceClosesTheConnectionAtTheChosenRequest)
{
    EchoServer echo;
    tcpproxy::TcpProxy proxy(echo.port());
    // One proxy serves all three modes in turn; breakOnce() re-arms it and clears broke().
    for (const auto when : {tcpproxy::TcpProxy::Break::BeforeForwarding, tcpproxy::TcpProxy::Break::AfterAnswer,
                            tcpproxy::TcpProxy::Break::ClientSideOnly}) {
        // The matcher sees a whole chunk as the proxy read it, so this relies on the six-byte
        // write arriving in one read.
        proxy.breakOnce([](const QByteArray& chunk) { return chunk == "commit"; }, when);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, proxy.port());
        ASSERT_TRUE(client.waitForConnected(5000));
        EXPECT_EQ(exchange(client, "select"), QByteArray("select"));
        EXPECT_FALSE(proxy.broke());

        client.write("commit");
        client.waitForBytesWritten(5000);
        // BeforeForwarding cuts before the echo server sees the request, AfterAnswer cuts when the
        // echo comes back, ClientSideOnly forwards and then closes only the client's side; in each
        // the client is closed and gets no echo.
        EXPECT_TRUE(client.state() == QAbstractSocket::UnconnectedState || client.waitForDisconnected(5000));
        EXPECT_TRUE(client.readAll().isEmpty());
        EXPECT_TRUE(proxy.broke());

        // The matching chunk consumed the armed break, so the same request on a new connection is
        // carried and echoed.
        QTcpSocket next;
        next.connectToHost(QHostAddress::LocalHost, proxy.port());
        ASSERT_TRUE(next.waitForConnected(5000));
        EXPECT_EQ(exchange(next, "commit"), QByteArray("commit"));
    }
}

// A stalled link passes nothing on, yet takes new connections; resumed, it delivers what waited.
TEST(TcpProxy, AStalledLinkHoldsEverythingUntilResumed)
{
    EchoServer echo;
    tcpproxy::TcpProxy proxy(echo.port());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, proxy.port());
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_EQ(exchange(client, "ping"), QByteArray("ping"));

    proxy.setStalled(true);
    client.write("held");
    client.waitForBytesWritten(5000);
    // Reads go on while stalled, so "held" is queued in its lane; half a second with nothing back
    // shows it was not passed on.
    EXPECT_FALSE(client.waitForReadyRead(500));
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, proxy.port());
    ASSERT_TRUE(late.waitForConnected(5000));
    late.write("late");
    late.waitForBytesWritten(5000);
    EXPECT_FALSE(late.waitForReadyRead(300));

    // Returns only after the worker flushed every lane of every link, the late connection's
    // included.
    proxy.setStalled(false);
    QByteArray answer;
    while (answer.size() < 4 && client.waitForReadyRead(5000))
        answer += client.readAll();
    EXPECT_EQ(answer, QByteArray("held"));
    answer.clear();
    while (answer.size() < 4 && late.waitForReadyRead(5000))
        answer += late.readAll();
    EXPECT_EQ(answer, QByteArray("late"));
}

}  // namespace

int main(int argc, char** argv)
{
    // With an application object already present, TcpProxy's constructor does not create one of
    // its own.
    QCoreApplication app(argc, argv);  // the servers' threads run event loops
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
