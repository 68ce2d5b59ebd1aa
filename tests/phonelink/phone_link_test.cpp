#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "phone_client.h"
#include "phone_library.h"
#include "support/eventually.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

namespace {

using Link = PhoneLibrary;
using PhoneClient::send;

QJsonObject ok(QJsonObject rest = {}) {
    rest.insert(QStringLiteral("ok"), true);
    return rest;
}

QJsonObject error(const QString& text) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), text}};
}

TEST_F(Link, FramingLimitsCloseWithoutReply) {
    const QByteArray padding(999'999 - 2, ' ');
    struct Case {
        const char* name;
        QByteArray bytes;
        bool replied;
    };
    const QList<Case> cases{
        {"length 0", PhoneClient::rawFrame(0, {}), false},
        {"length 1,000,000", PhoneClient::rawFrame(1'000'000, QByteArray(16, '{')), false},
        {"length 999,999", PhoneClient::rawFrame(999'999, "{" + padding + "}"), true},
        {"prefix only", PhoneClient::rawFrame(20, {}), false},
        {"array", PhoneClient::rawFrame(2, "[]"), false},
        {"not JSON", PhoneClient::rawFrame(5, "hello"), false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // "prefix only" waits for its header timeout: keep it short.
        link->setTimeouts(
            {std::chrono::milliseconds(500), std::chrono::seconds(5), std::chrono::seconds(2)});
        const auto exchange = send(link->port(), item.bytes);
        EXPECT_TRUE(exchange.closed);
        EXPECT_EQ(exchange.reply.has_value(), item.replied);
    }
}

TEST_F(Link, RequestsAndTheirReplies) {
    const auto item = LibraryFixture::writeItem(QStringLiteral("n-1"), QStringLiteral("alfa"));
    LibraryFixture::writeResult(QStringLiteral("n-1"), {QStringLiteral("cr-1")});
    state->reloadSessions();

    struct Case {
        const char* name;
        QJsonObject request;
        QJsonObject reply;
    };
    const QList<Case> cases{
        {"hello without code", {{"type", "hello"}}, error("Zły kod parowania")},
        {"hello with a wrong code", {{"type", "hello"}, {"code", "000000"}},
            error("Zły kod parowania")},
        {"code as a number", {{"type", "hello"}, {"code", 4242}}, error("Zły kod parowania")},
        {"unknown type", withCode({{"type", "ping"}}), error("nieznane polecenie")},
        {"no type", withCode({}), error("nieznane polecenie")},
        {"toggle without task", withCode({{"type", "toggleTask"}, {"itemId", "n-1"}}),
            error("brak zadania")},
        {"toggle on a missing item",
            withCode({{"type", "toggleTask"}, {"itemId", "nope"}, {"taskId", "cr-1"}}),
            error("brak zadania")},
        {"toggle a task", withCode({{"type", "toggleTask"}, {"itemId", "n-1"}, {"taskId", "cr-1"}}),
            ok({{"done", true}})},
        {"toggle it back",
            withCode({{"type", "toggleTask"}, {"itemId", "n-1"}, {"taskId", "cr-1"}}),
            ok({{"done", false}})},
        {"toggle an id the item does not have",
            withCode({{"type", "toggleTask"}, {"itemId", "n-1"}, {"taskId", "other"}}),
            ok({{"done", true}})},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto exchange = send(link->port(), test.request);
        EXPECT_TRUE(exchange.closed);
        EXPECT_EQ(exchange.reply, test.reply);
    }
}

TEST_F(Link, HelloAndFeedCarryTheLibrary) {
    const auto hello = send(link->port(), withCode({{"type", "hello"}}));
    ASSERT_TRUE(hello.reply);
    EXPECT_EQ(hello.reply->value("ok"), true);
    EXPECT_FALSE(hello.reply->value("mac").toString().isEmpty());
    EXPECT_FALSE(hello.reply->value("model").toString().isEmpty());
    EXPECT_EQ(hello.reply->value("topics").toArray().size(), 2);

    LibraryFixture::writeItem(QStringLiteral("n-1"), kInboxId);
    state->reloadSessions();
    const auto feed = send(link->port(), withCode({{"type", "feed"}}));
    ASSERT_TRUE(feed.reply);
    const auto items = feed.reply->value("items").toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject().value("topic"), "");
}

TEST_F(Link, PairingAsksTheUserOnceAtATime) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    // The first request waits for the answer; a second one meanwhile is refused at once.
    QTcpSocket waiting;
    QByteArray waitingReply;
    QObject::connect(&waiting, &QTcpSocket::readyRead, [&] { waitingReply += waiting.readAll(); });
    waiting.connectToHost(QHostAddress::LocalHost, link->port());
    ASSERT_TRUE(waiting.waitForConnected(3000));
    waiting.write(PhoneClient::frame(
        {{"type", "pairRequest"}, {"device", "Ala\n\u0007's phone"}, {"code", "wrong"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, 5000));
    EXPECT_EQ(asked[0][0].toString(), "Ala's phone");
    EXPECT_EQ(asked[0][1].toString(), "127.0.0.1");

    const auto second = send(link->port(), {{"type", "pairRequest"}});
    EXPECT_EQ(second.reply, error("Komputer odrzucił połączenie"));
    EXPECT_EQ(asked.size(), 1);

    link->answerPairing(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitingReply.size() > 4; }, 5000));
    const auto reply = QJsonDocument::fromJson(waitingReply.mid(4)).object();
    EXPECT_EQ(reply.value("ok"), true);
    EXPECT_EQ(reply.value("code"), kCode);
    EXPECT_TRUE(reply.contains("topics"));
    EXPECT_EQ(state->phone.status, "Połączono: Ala's phone");
}

TEST_F(Link, RefusedOrUnansweredPairingCoolsDown) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    QSignalSpy withdrawn(link.get(), &PhoneLink::pairingWithdrawn);
    link->setPairingTimeout(std::chrono::milliseconds(300));
    // Unanswered: counts as a refusal, and the prompt is withdrawn.
    const auto first = send(link->port(), {{"type", "pairRequest"}});
    EXPECT_EQ(first.reply, error("Komputer odrzucił połączenie"));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(withdrawn.size(), 1);
    // Within the cooldown the user is not asked again.
    const auto again = send(link->port(), {{"type", "pairRequest"}, {"device", "X"}});
    EXPECT_EQ(again.reply, error("Komputer odrzucił połączenie"));
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(Link, WrongCodesHoldThePeerBack) {
    for (int i = 0; i < PairingGuard::kFreeAttempts; ++i)
        send(link->port(), {{"type", "hello"}, {"code", "111111"}});
    // Now even the right code is refused until the back-off has passed.
    EXPECT_EQ(send(link->port(), withCode({{"type", "hello"}})).reply, error("Zły kod parowania"));
    EXPECT_EQ(state->phone.heldBackPeer, "127.0.0.1");
}

// The same exchange as send(), from another address of this machine.
PhoneClient::Exchange sendFrom(const QString& address, quint16 port, const QJsonObject& request) {
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    if (!socket.bind(QHostAddress(address)))
        return {};
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000))
        return {};
    socket.write(PhoneClient::frame(request));
    PhoneClient::Exchange exchange;
    exchange.closed = QTest::qWaitFor(
        [&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
    received += socket.readAll();
    const auto document = QJsonDocument::fromJson(received.mid(4));
    if (document.isObject())
        exchange.reply = document.object();
    return exchange;
}

TEST_F(Link, AGuessingPeerDoesNotLockOutAnother) {
    // Past the rate of wrong codes that all peers together may send.
    for (int i = 0; i <= PairingGuard::kWrongCodesPerMinute; ++i) {
        EXPECT_EQ(
            sendFrom("127.0.0.2", link->port(), {{"type", "hello"}, {"code", "111111"}}).reply,
            error("Zły kod parowania"));
    }
    EXPECT_EQ(state->phone.heldBackPeer, "127.0.0.2");
    const auto reply = send(link->port(), withCode({{"type", "hello"}})).reply;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("ok"), true);
    EXPECT_EQ(state->phone.heldBackPeer, "127.0.0.2");
}

// Resident memory of this process in bytes.
qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const auto& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

TEST_F(Link, APeerFloodingAWaitingPairingIsCutOff) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    QSignalSpy withdrawn(link.get(), &PhoneLink::pairingWithdrawn);
    // Another process sends the request and, once the prompt is open, 64 MB more.
    TestHome::writeFile(QStringLiteral("frame"), PhoneClient::frame({{"type", "pairRequest"}}));
    QProcess flood;
    flood.setWorkingDirectory(TestHome::path());
    flood.start(QStringLiteral("bash"),
        {QStringLiteral("-c"),
            QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; cat frame >&3; "
                           "while [ ! -e go ]; do sleep 0.05; done; head -c 64M /dev/zero >&3")
                .arg(link->port())});
    ASSERT_EVENTUALLY(asked.size() == 1, 10000);
    const auto before = residentBytes();
    TestHome::writeFile(QStringLiteral("go"), {});
    ASSERT_EVENTUALLY(flood.state() == QProcess::NotRunning, 30000);
    const bool sentAll = flood.exitStatus() == QProcess::NormalExit && flood.exitCode() == 0;
    EXPECT_FALSE(sentAll) << "the link read all of it";
    EXPECT_LT(residentBytes() - before, 16 * 1024 * 1024);
    EXPECT_EVENTUALLY(withdrawn.size() == 1, 5000);
}

TEST_F(Link, APeerLeavingAWaitingPairingWithdrawsThePrompt) {
    QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
    QSignalSpy withdrawn(link.get(), &PhoneLink::pairingWithdrawn);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, link->port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write(PhoneClient::frame({{"type", "pairRequest"}}));
    ASSERT_EVENTUALLY(asked.size() == 1, 5000);
    socket.disconnectFromHost();
    EXPECT_EVENTUALLY(withdrawn.size() == 1, 5000);
}

TEST_F(Link, BytesAfterARequestCloseWithoutReply) {
    const auto exchange
        = send(link->port(), PhoneClient::frame(withCode({{"type", "hello"}})) + "x");
    EXPECT_TRUE(exchange.closed);
    EXPECT_FALSE(exchange.reply);
}

TEST_F(Link, WithoutTheAvahiDaemonTheStatusSaysThePhoneCannotFindTheComputer) {
    // The tests have no system bus, so no daemon answers.
    EXPECT_EQ(state->phone.status,
        "Bez usługi Avahi (avahi-daemon) iPhone nie znajdzie tego komputera w sieci");
}

} // namespace

namespace {

TEST_F(Link, ConnectionsPerPeerAreBounded) {
    // Connections that send nothing hold their places until their header time runs out.
    QList<QTcpSocket*> idle;
    for (int i = 0; i < PhoneLink::kMostConnectionsPerPeer; ++i) {
        auto* socket = new QTcpSocket(link.get());
        socket->connectToHost(QHostAddress::LocalHost, link->port());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return socket->state() == QAbstractSocket::ConnectedState; }, 3000));
        idle.append(socket);
    }
    QTest::qWait(200);
    const auto refused = send(link->port(), withCode({{"type", "hello"}}));
    EXPECT_FALSE(refused.reply);
    for (auto* socket : idle)
        socket->abort();
    QTest::qWait(200);
    EXPECT_TRUE(send(link->port(), withCode({{"type", "hello"}})).reply);
}

} // namespace
