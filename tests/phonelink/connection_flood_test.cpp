#include <functional>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>

#include "phone_client.h"
#include "phone_library.h"
#include "support/eventually.h"

namespace {

using Flood = PhoneLibrary;

// Devices that each hold an idle connection to the link open from an address of their own and
// connect again as soon as it is dropped.
class IdleDevices {
public:
    IdleDevices(const QList<QHostAddress>& addresses, quint16 port)
        : m_port(port) {
        for (const auto& address : addresses)
            open(address);
    }
    // How many of their connections ended so far.
    int dropped() const { return m_dropped; }

private:
    void open(const QHostAddress& address) {
        auto* socket = new QTcpSocket(&m_owner);
        if (!socket->bind(address)) {
            ADD_FAILURE() << "cannot bind " << address.toString().toStdString();
            return;
        }
        QObject::connect(socket, &QAbstractSocket::stateChanged, &m_owner,
            [this, socket, address](QAbstractSocket::SocketState state) {
                if (state != QAbstractSocket::UnconnectedState)
                    return;
                socket->disconnect(&m_owner);
                socket->deleteLater();
                ++m_dropped;
                QMetaObject::invokeMethod(
                    &m_owner, [this, address] { open(address); }, Qt::QueuedConnection);
            });
        socket->connectToHost(PhoneClient::linkAddressFrom(address), m_port);
    }

    QObject m_owner; // deleted first: no reconnection outlives the devices
    quint16 m_port;
    int m_dropped = 0;
};

QList<QHostAddress> addresses(int count, const std::function<QString(int)>& address) {
    QList<QHostAddress> made;
    for (int i = 0; i < count; ++i)
        made.append(QHostAddress(address(i)));
    return made;
}

std::optional<QJsonObject> replyTo(QTcpSocket& socket, const QJsonObject& request) {
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.write(PhoneClient::frame(request));
    if (!QTest::qWaitFor(
            [&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 10000))
        return std::nullopt;
    received += socket.readAll();
    const auto document = QJsonDocument::fromJson(received.mid(4));
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

// 128 devices hold idle connections open and reconnect at once when dropped, so that every room
// the link has for them turns over again and again. The paired phone's hello gets through every
// time: sent at once, and sent only after the room has turned over twice since it connected.
void expectThePairedPhoneGetsIn(PhoneLink& link, const QHostAddress& phone,
    const QList<QHostAddress>& devices, const QJsonObject& hello) {
    link.setTimeouts({std::chrono::minutes(5), std::chrono::minutes(5), std::chrono::minutes(5)});
    const auto paired = PhoneClient::send(link.port(), PhoneClient::frame(hello), 10000, phone);
    ASSERT_TRUE(paired.reply);
    ASSERT_EQ(paired.reply->value("ok"), true);

    IdleDevices flood(devices, link.port());
    ASSERT_EVENTUALLY(flood.dropped() >= 2 * ConnectionSlots::kMost, 60000);
    const auto waiting = PhoneClient::connectFrom(phone, link.port());
    ASSERT_TRUE(waiting);
    const auto before = flood.dropped();
    ASSERT_EVENTUALLY(flood.dropped() >= before + 2 * ConnectionSlots::kMost, 60000);
    const auto late = replyTo(*waiting, hello);
    ASSERT_TRUE(late) << "the phone's connection was dropped before its request";
    EXPECT_EQ(late->value("ok"), true);

    int passed = 0;
    for (int i = 0; i < 30; ++i) {
        const auto exchange
            = PhoneClient::send(link.port(), PhoneClient::frame(hello), 10000, phone);
        passed += exchange.reply && exchange.reply->value("ok") == true;
    }
    EXPECT_EQ(passed, 30);
    EXPECT_LE(link.openConnections(), ConnectionSlots::kMost + 1);
}

TEST_F(Flood, IdleConnectionsFromManyIPv4AddressesNeverKeepAPairedPhoneOut) {
    struct Case {
        const char* name;
        std::function<QString(int)> device;
    };
    const QList<Case> cases{
        {"in the phone's own /24", [](int i) { return QStringLiteral("127.0.0.%1").arg(20 + i); }},
        {"each in a /24 of its own", [](int i) { return QStringLiteral("127.1.%1.1").arg(i); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        expectThePairedPhoneGetsIn(*link, QHostAddress("127.0.0.9"), addresses(128, test.device),
            withCode({{"type", "hello"}}));
    }
}

QString ipTool() {
    return QStandardPaths::findExecutable(QStringLiteral("ip"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
            QStringLiteral("/bin")});
}

bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// IPv6 addresses are given to loopback in a network namespace of the test's own: where the
// machine allows none, the test is skipped.
TEST_F(Flood, IPv6DevicesOfThePhonesOwnNetworkAndLinkLocalOnesNeverKeepAPairedPhoneOut) {
    if (qEnvironmentVariableIsEmpty("VESSAMOOR_PHONE_NAMESPACE")) {
        const auto ip = ipTool();
        if (ip.isEmpty())
            GTEST_SKIP() << "ip (iproute2) is not installed";
        if (!run(QStringLiteral("unshare"),
                {QStringLiteral("-rn"), ip, QStringLiteral("link"), QStringLiteral("set"),
                    QStringLiteral("lo"), QStringLiteral("up")}))
            GTEST_SKIP() << "this machine does not allow new network namespaces (unshare -rn)";
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VESSAMOOR_PHONE_NAMESPACE"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral("unshare"),
            {QStringLiteral("-rn"), QCoreApplication::applicationFilePath(),
                QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QString::fromUtf8(test->test_suite_name()),
                        QString::fromUtf8(test->name()))});
        ASSERT_TRUE(child.waitForFinished(-1));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << "the test failed inside its network namespace";
        return;
    }

    // This computer is fd00::1 in fd00::/64 and fe80::1 on the link; the phone is ::9 in each,
    // the other devices ::100 to ::17f.
    QByteArray commands = "link set lo up\n"
                          "addr add fd00::1/64 dev lo\n"
                          "addr add fe80::1/64 dev lo\n";
    for (const QByteArray prefix : {"fd00::", "fe80::"}) {
        commands += "addr add " + prefix + "9/128 dev lo\n";
        for (int i = 0; i < 128; ++i)
            commands += "addr add " + prefix + QByteArray::number(0x100 + i, 16) + "/128 dev lo\n";
    }
    ASSERT_TRUE(run(ipTool(), {QStringLiteral("-batch"), QStringLiteral("-")}, commands));

    const auto hello = withCode({{"type", "hello"}});
    link->setTimeouts({std::chrono::minutes(5), std::chrono::minutes(5), std::chrono::minutes(5)});
    {
        // A phone not paired yet has room beside a few devices of its /64, each of which is an
        // address of its own rather than one group with them.
        IdleDevices few(
            addresses(9, [](int i) { return QStringLiteral("fd00::%1").arg(0x100 + i, 0, 16); }),
            link->port());
        ASSERT_EVENTUALLY(link->openConnections() == 9, 10000);
        const auto waiting = PhoneClient::connectFrom(QHostAddress("fd00::9"), link->port());
        ASSERT_TRUE(waiting);
        ASSERT_EVENTUALLY(link->openConnections() == 10, 10000);
        const auto reply = replyTo(*waiting, hello);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->value("ok"), true);
        EXPECT_EQ(few.dropped(), 0);
    }
    struct Case {
        const char* name;
        QString phone;
        QString prefix;
    };
    const QList<Case> cases{
        {"in the phone's own /64", QStringLiteral("fd00::9"), QStringLiteral("fd00::")},
        {"link-local", QStringLiteral("fe80::9%lo"), QStringLiteral("fe80::")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        expectThePairedPhoneGetsIn(*link, QHostAddress(test.phone),
            addresses(128,
                [&](int i) {
                    const auto address = test.prefix + QString::number(0x100 + i, 16);
                    return test.phone.contains(u'%') ? address + QStringLiteral("%lo") : address;
                }),
            hello);
    }
}

} // namespace
