#include <cstdio>
#include <functional>

#include <QJsonDocument>
#include <QProcess>
#include <QTcpSocket>

#include "network_namespace.h"
#include "phone_client.h"
#include "phone_library.h"
#include "process_memory.h"
#include "support/eventually.h"

namespace {

using Flood = PhoneLibrary;
using namespace std::chrono_literals;

// Devices in a process of their own, beside the link's event loop, each holding an idle
// connection to the link open from an address of its own and connecting again the moment it is
// dropped (tests/support/phone_flood_child.cpp).
class Devices {
public:
    // Learns how many of their connections ended each time that passes a multiple of `step`.
    Devices(const QList<QHostAddress>& addresses, quint16 port, int step) {
        QStringList arguments{QString::number(port), QString::number(step)};
        for (const auto& address : addresses)
            arguments.append(address.toString());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_ended = m_process.readLine().trimmed().toLongLong();
        });
        m_process.start(QStringLiteral(VESSAMOOR_PHONE_FLOOD_CHILD), arguments);
        EXPECT_TRUE(m_process.waitForStarted());
    }
    // They stop once their standard input closes.
    ~Devices() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
        EXPECT_EQ(m_process.exitCode(), 0);
    }
    qint64 ended() const { return m_ended; }

private:
    QProcess m_process;
    qint64 m_ended = 0;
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

struct Family {
    const char* name;
    QString phone;
    std::function<QString(int)> device;
};

// 128 devices turn over every room the link has for them again and again. The paired phone's
// hello gets through 29 times of 30 at least, also when its connection waits while the room turns
// over twice; what the flood took of memory stays small and is given back when it ends.
void expectThePairedPhoneGetsInAndTheFloodLeavesNoMemory(
    PhoneLink& link, const Family& family, const QJsonObject& hello) {
    SCOPED_TRACE(family.name);
    link.setTimeouts({5min, 5min, 5min}); // no time runs out here: only the room the link makes
    const QHostAddress phone(family.phone);
    const auto paired = PhoneClient::send(link.port(), PhoneClient::frame(hello), 10000, phone);
    ASSERT_TRUE(paired.reply);
    ASSERT_EQ(paired.reply->value("ok"), true);
    settleEvents();
    const auto before = ProcessMemory::now();
    const bool peakMeasured = ProcessMemory::resetPeak();

    int passed = 0;
    {
        Devices flood(addresses(128, family.device), link.port(), ConnectionSlots::kMost);
        ASSERT_EVENTUALLY(flood.ended() >= 2 * ConnectionSlots::kMost, 60000);
        const auto waiting = PhoneClient::connectFrom(phone, link.port());
        ASSERT_TRUE(waiting);
        const auto turnedOver = flood.ended();
        ASSERT_EVENTUALLY(flood.ended() >= turnedOver + 2 * ConnectionSlots::kMost, 60000);
        const auto late = replyTo(*waiting, hello);
        ASSERT_TRUE(late) << "the phone's connection was dropped before its request";
        EXPECT_EQ(late->value("ok"), true);

        const auto floodBefore = flood.ended();
        for (int i = 0; i < 30; ++i) {
            const auto exchange
                = PhoneClient::send(link.port(), PhoneClient::frame(hello), 10000, phone);
            passed += exchange.reply && exchange.reply->value("ok") == true;
        }
        EXPECT_GE(passed, 29);
        EXPECT_GT(flood.ended(), floodBefore) << "the flood stopped while the phone asked";
        EXPECT_LE(link.openConnections(),
            ConnectionSlots::kMost + ConnectionSlots::kMostFromPairedPhones);
    }
    // The devices are gone: the link lets go of their connections and of what they cost.
    ASSERT_EVENTUALLY(link.openConnections() == 0, 30000);
    settleEvents();
    const auto peak = ProcessMemory::peak();
    const auto after = ProcessMemory::now();
    std::printf("[ measured ] %s: %d of 30 passed, memory %+lld MB at the peak, %+lld MB after\n",
        family.name, passed, peakMeasured ? (peak - before) >> 20 : -1, (after - before) >> 20);
    if (!ProcessMemory::reflectsTheApplication())
        return;
    constexpr qint64 kMB = 1024 * 1024;
    if (peakMeasured) {
        EXPECT_LE(peak - before, 32 * kMB);
    }
    EXPECT_LE(after - before, 8 * kMB);
}

// In a network namespace this computer has some 260 addresses: fd00::1 in fd00::/64 and fe80::1
// on the link, and in each the phone ::9 and the devices ::100 to ::17f. Where the machine allows
// no namespace, the IPv4 families run on its own loopback.
TEST_F(Flood, DevicesOutsideTheAppNeitherKeepAPairedPhoneOutNorKeepTheMemoryTheyCost) {
    const auto where = NetworkNamespace::enter();
    if (where == NetworkNamespace::Where::ranTheTestInside)
        return;
    const auto hello = withCode({{"type", "hello"}});
    QList<Family> families{
        {"IPv4, in the phone's own /24", QStringLiteral("127.0.0.9"),
            [](int i) { return QStringLiteral("127.0.0.%1").arg(20 + i); }},
        {"IPv4, each in a /24 of its own", QStringLiteral("127.0.0.9"),
            [](int i) { return QStringLiteral("127.1.%1.1").arg(i); }},
    };
    if (where == NetworkNamespace::Where::inside) {
        QByteArray commands = "link set lo up\n"
                              "addr add fd00::1/64 dev lo\n"
                              "addr add fe80::1/64 dev lo\n";
        for (const QByteArray prefix : {"fd00::", "fe80::"}) {
            commands += "addr add " + prefix + "9/128 dev lo\n";
            for (int i = 0; i < 128; ++i) {
                commands
                    += "addr add " + prefix + QByteArray::number(0x100 + i, 16) + "/128 dev lo\n";
            }
        }
        ASSERT_TRUE(NetworkNamespace::ip(commands));

        // A phone not paired yet has room beside a few devices of its /64, each of which is an
        // address of its own rather than one group with them.
        link->setTimeouts({5min, 5min, 5min});
        {
            Devices few(addresses(9,
                            [](int i) { return QStringLiteral("fd00::%1").arg(0x100 + i, 0, 16); }),
                link->port(), 1);
            ASSERT_EVENTUALLY(link->openConnections() == 9, 10000);
            const auto waiting = PhoneClient::connectFrom(QHostAddress("fd00::9"), link->port());
            ASSERT_TRUE(waiting);
            ASSERT_EVENTUALLY(link->openConnections() == 10, 10000);
            const auto reply = replyTo(*waiting, hello);
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->value("ok"), true);
            EXPECT_EQ(few.ended(), 0);
        }
        ASSERT_EVENTUALLY(link->openConnections() == 0, 10000);

        families.append({"IPv6, in the phone's own /64", QStringLiteral("fd00::9"),
            [](int i) { return QStringLiteral("fd00::%1").arg(0x100 + i, 0, 16); }});
        families.append({"IPv6, link-local", QStringLiteral("fe80::9%lo"),
            [](int i) { return QStringLiteral("fe80::%1%lo").arg(0x100 + i, 0, 16); }});
    }
    for (const auto& family : families)
        expectThePairedPhoneGetsInAndTheFloodLeavesNoMemory(*link, family, hello);
}

} // namespace
