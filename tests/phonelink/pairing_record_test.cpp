#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>

#include "phone_client.h"
#include "phone_library.h"
#include "process_memory.h"
#include "support/eventually.h"

namespace {

using Record = PhoneLibrary;
using PhoneClient::sendFrom;

// The warnings the application logs while alive.
class Warnings {
public:
    Warnings() {
        s_said.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtWarningMsg)
                    s_said.append(message);
            });
    }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    int containing(const QString& text) const { return int(s_said.filter(text).size()); }

private:
    static inline QStringList s_said;
    QtMessageHandler m_previous;
};

void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

bool okFrom(const QString& peer, quint16 port, const QString& code) {
    const auto reply = sendFrom(peer, port, {{"type", "hello"}, {"code", code}}).reply;
    return reply && reply->value("ok") == true;
}

// The settings file is damaged, or cannot be written, before the application starts again. The
// counts it cannot read give no fresh allowance: a phone that has not used the code pairs by
// asking, and the log and the tab say what happened once.
TEST_F(Record, ADamagedOrUnwritableRecordGivesNoFreshAllowanceAndIsToldOnce) {
    const auto file = QSettings().fileName();
    struct Damage {
        const char* name;
        std::function<void()> make;
        bool saved;
    };
    const QList<Damage> damages{
        {"a folder in its place",
            [&] {
                QFile::remove(file);
                QDir().mkpath(file);
            },
            false},
        {"counts that are not numbers",
            [&] {
                writeFile(file,
                    "[phoneLink]\nwrongCodesFromNewPeers=abc\nknownPeers=127.0.0.2\n"
                    "wrongCodesByKnownPeer=zzz\n");
            },
            true},
        {"junk",
            [&] {
                QByteArray junk(4096, Qt::Uninitialized);
                QRandomGenerator(7).generate(junk.begin(), junk.end());
                writeFile(file, junk);
            },
            true},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        QDir(file).removeRecursively();
        QFile::remove(file);
        state->updateConfig([&](AppConfig& config) { config.phoneCode = kCode; });
        ASSERT_TRUE(okFrom("127.0.0.2", link->port(), kCode)); // a paired phone
        damage.make();
        const Warnings warnings;
        link = std::make_unique<PhoneLink>();
        link->start(*state);
        EXPECT_EQ(warnings.containing("could not be read"), 1);
        EXPECT_TRUE(state->phone.pairingRecordUnreadable);
        EXPECT_EQ(state->phone.pairingRecordUnsaved, !damage.saved);
        EXPECT_EQ(state->phone.pairingRecordLocation, file);

        // The right code from an address that has not used it is held back, and the tab says why.
        const auto heldBack = sendFrom("127.0.0.9", link->port(), withCode({{"type", "hello"}}));
        ASSERT_TRUE(heldBack.reply);
        EXPECT_EQ(heldBack.reply->value("ok"), false);
        EXPECT_EQ(state->phone.lastHeldBack, PhoneStatus::HeldBack::newAddressesSpent);
        // The phone pairs by asking, and its wrong codes are counted, whether saved or not.
        QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
        PhoneClient::Waiting asking("127.0.0.9", link->port(), {{"type", "pairRequest"}});
        ASSERT_EVENTUALLY(asked.size() == 1, 5000);
        link->answerPairing(true);
        ASSERT_EVENTUALLY(asking.answered(), 5000);
        for (int i = 0; i < PairingGuard::kWrongCodesPerKnownPeer; ++i)
            EXPECT_FALSE(okFrom("127.0.0.9", link->port(), QStringLiteral("90000%1").arg(i)));
        EXPECT_EQ(state->phone.wrongCodes, PairingGuard::kWrongCodesPerKnownPeer);
        EXPECT_EQ(warnings.containing("could not be saved"), damage.saved ? 0 : 1);
        EXPECT_EQ(warnings.containing("could not be read"), 1);

        // A new code starts from what is known.
        state->updateConfig([](AppConfig& config) { config.phoneCode = QStringLiteral("562011"); });
        EXPECT_FALSE(state->phone.pairingRecordUnreadable);
        EXPECT_TRUE(okFrom("127.0.0.10", link->port(), QStringLiteral("562011")));
        EXPECT_EQ(state->phone.pairingRecordUnsaved, !damage.saved);
    }
}

// Some 800,000 wrong codes in the record, as no version of the link keeps: they are dropped from
// memory and from the file as the link starts.
TEST_F(Record, AnOversizedRecordIsKeptToWhatTheCodeNeedsAndWrittenBackSmall) {
    const auto file = QSettings().fileName();
    {
        // Written as the settings file holds such a list. Not through QSettings: growing its text
        // line by line takes quadratic time under AddressSanitizer.
        QByteArray record = "[phoneLink]\nwrongCodesFromNewPeers=3\nwrongCodes=";
        record.reserve(8'000'000);
        for (int i = 0; i < 800'000; ++i)
            record += (i ? ", " : "") + QByteArray::number(i).rightJustified(6, '0');
        record += '\n';
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile settings(file);
        ASSERT_FALSE(settings.exists()) << "the record is the settings file's only content";
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        ASSERT_EQ(settings.write(record), record.size());
    }
    ASSERT_GT(QFileInfo(file).size(), 5'000'000);
    settleEvents();
    const auto before = ProcessMemory::now();
    link = std::make_unique<PhoneLink>();
    link->start(*state);
    settleEvents();
    const auto added = ProcessMemory::now() - before;
    std::printf("[ measured ] memory %+lld MB after starting with the record\n", added >> 20);
    // Reading the whole record takes some 54 MB; once it is trimmed, about 18 MB stays.
    if (ProcessMemory::reflectsTheApplication())
        EXPECT_LE(added, 24 * 1024 * 1024);

    EXPECT_LT(QFileInfo(file).size(), 8 * 1024);
    EXPECT_FALSE(state->phone.pairingRecordUnreadable);
    // The counts are as they were.
    for (int i = 0; i < PairingGuard::kWrongCodesFromNewPeers - 3; ++i) {
        EXPECT_FALSE(okFrom(QStringLiteral("127.0.0.%1").arg(20 + i), link->port(),
            QStringLiteral("90000%1").arg(i)));
    }
    EXPECT_TRUE(state->phone.codeRefusesNewPhones);
}

} // namespace
