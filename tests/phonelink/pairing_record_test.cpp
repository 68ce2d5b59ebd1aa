#include <cstdio>
#include <optional>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>

#include "phone_client.h"
#include "phone_library.h"
#include "process_memory.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/logged_warnings.h"

namespace {

using Record = PhoneLibrary;
using PhoneClient::sendFrom;

// For the length of the object this thread reads files as a user does, whom a file's mode can
// keep out: root's override of modes is set aside. Capabilities are each thread's own.
class ModesHold {
public:
    ModesHold() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct held[2] = {m_saved[0], m_saved[1]};
        held[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        m_dropped = ::syscall(SYS_capset, &header, held) == 0;
    }
    ~ModesHold() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (m_dropped)
            ::syscall(SYS_capset, &header, m_saved);
    }
    ModesHold(const ModesHold&) = delete;
    ModesHold& operator=(const ModesHold&) = delete;

private:
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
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

// The settings file is damaged, or cannot be read or written, before the application starts
// again, and another part of the application reads its settings before the link starts. The
// counts that cannot be read give no fresh allowance: a phone that has not used the code pairs
// by asking, and the log and the tab say what happened once.
TEST_F(Record, ADamagedOrUnwritableRecordGivesNoFreshAllowanceAndIsToldOnce) {
    const auto file = QSettings().fileName();
    // The file as the link left it, changed.
    const auto rewrite = [&](const std::function<void(QByteArray&)>& change) {
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        auto contents = kept.readAll();
        kept.close();
        ASSERT_TRUE(contents.endsWith("wrongCodesFromNewPeers=0\n")) << contents.toStdString();
        change(contents);
        writeFile(file, contents);
    };
    std::optional<ModesHold> modesHold;
    struct Damage {
        const char* name;
        std::function<void()> make;
        bool saved;
    };
    const QList<Damage> damages{
        {"cut to nothing", [&] { writeFile(file, {}); }, true},
        {"cut off in a line", [&] { rewrite([](QByteArray& contents) { contents.chop(12); }); },
            true},
        {"cut where a line ends, in the record",
            [&] {
                rewrite([](QByteArray& contents) {
                    contents.chop(int(qstrlen("wrongCodesFromNewPeers=0\n")));
                });
            },
            true},
        {"a mode that keeps the user out",
            [&] {
                QFile::setPermissions(file, {});
                modesHold.emplace();
            },
            false},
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
    int newAddress = 20;
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // An address that has used no code yet.
        const auto newPeer = QStringLiteral("127.0.0.%1").arg(newAddress++);
        QDir(file).removeRecursively();
        QFile::remove(file);
        state->updateConfig([&](AppConfig& config) { config.phoneCode = kCode; });
        ASSERT_TRUE(okFrom("127.0.0.2", link->port(), kCode)); // a paired phone
        damage.make();
        // As the main window reads its settings before the link starts.
        (void)QSettings().allKeys();
        const LoggedWarnings warnings;
        link = std::make_unique<PhoneLink>();
        link->start(*state);
        EXPECT_EQ(warnings.containing("could not be read"), 1);
        EXPECT_TRUE(state->phone.pairingRecordUnreadable);
        EXPECT_EQ(state->phone.pairingRecordUnsaved, !damage.saved);
        EXPECT_EQ(state->phone.pairingRecordLocation, file);

        // The right code from an address that has not used it is held back, and the tab says why.
        const auto heldBack = sendFrom(newPeer, link->port(), withCode({{"type", "hello"}}));
        ASSERT_TRUE(heldBack.reply);
        EXPECT_EQ(heldBack.reply->value("error"),
            "Kod wstrzymany, bo nie udało się odczytać liczników błędnych kodów — zobacz kartę "
            "Telefon na komputerze");
        EXPECT_EQ(state->phone.lastHeldBack, PhoneStatus::HeldBack::newAddressesUnreadable);
        {
            const InterfaceLanguage english("en");
            EXPECT_EQ(sendFrom(newPeer, link->port(), withCode({{"type", "hello"}}))
                          .reply.value_or(QJsonObject())
                          .value("error"),
                "Code held back because the counts of wrong codes couldn't be read — see the "
                "Phone tab on the computer");
        }
        // The phone pairs by asking, and its wrong codes are counted, whether saved or not.
        QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
        PhoneClient::Waiting asking(newPeer, link->port(), {{"type", "pairRequest"}});
        ASSERT_EVENTUALLY(asked.size() == 1, 5000);
        link->answerPairing(true);
        ASSERT_EVENTUALLY(asking.answered(), 5000);
        for (int i = 0; i < PairingGuard::kWrongCodesPerKnownPeer; ++i)
            EXPECT_FALSE(okFrom(newPeer, link->port(), QStringLiteral("90000%1").arg(i)));
        EXPECT_EQ(state->phone.wrongCodes, PairingGuard::kWrongCodesPerKnownPeer);
        EXPECT_EQ(warnings.containing("could not be saved"), damage.saved ? 0 : 1);
        EXPECT_EQ(warnings.containing("could not be read"), 1);

        // A new code starts from what is known.
        state->updateConfig([](AppConfig& config) { config.phoneCode = QStringLiteral("562011"); });
        EXPECT_FALSE(state->phone.pairingRecordUnreadable);
        EXPECT_TRUE(okFrom("127.0.0.10", link->port(), QStringLiteral("562011")));
        EXPECT_EQ(state->phone.pairingRecordUnsaved, !damage.saved);
        modesHold.reset();
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// A part of the record is damaged before the application starts. In that start and every later
// one, until a new code is made or the user lets the phone pair, the log and the tab say which
// counts could not be read and how to get going again: no count that could not be read passes
// for wrong codes that came. A list that could not be read holds nothing back and is told once.
TEST_F(Record, ADamagedRecordIsToldTrulyInEveryStartUntilItIsMadeGood) {
    const auto file = QSettings().fileName();
    const auto setValue = [](const char* key, const QVariant& value) {
        QSettings settings;
        settings.setValue(QStringLiteral("phoneLink/") + key, value);
        settings.sync();
    };
    using HeldBack = PhoneStatus::HeldBack;
    struct Damage {
        const char* name;
        std::function<void()> make;
        bool newAddressesHeld; // codes from addresses that have not used the code
        std::optional<HeldBack> pairedHeld; // those of the paired 127.0.0.2
        bool toldEveryStart;
        bool fileWritable = true;
    };
    const QList<Damage> damages{
        {"counts that are not numbers",
            [&] {
                writeFile(file,
                    "[phoneLink]\nwrongCodesFromNewPeers=abc\nknownPeers=127.0.0.2\n"
                    "wrongCodesByKnownPeer=zzz\n");
            },
            true, HeldBack::addressUnreadable, true},
        {"the count of new addresses", [&] { setValue("wrongCodesFromNewPeers", "abc"); }, true,
            std::nullopt, true},
        {"the counts of paired addresses", [&] { setValue("wrongCodesByKnownPeer", "zzz"); }, false,
            HeldBack::addressUnreadable, true},
        {"one paired address's count",
            [&] {
                setValue("knownPeers", QStringList{"127.0.0.2", "127.0.0.3"});
                setValue(
                    "wrongCodesByKnownPeer", QVariantMap{{"127.0.0.2", "-1"}, {"127.0.0.3", 2}});
            },
            false, HeldBack::addressUnreadable, true},
        {"the paired addresses", [&] { setValue("knownPeers", QByteArray("127.0.0.2")); }, false,
            std::nullopt, false},
        {"the wrong codes tried", [&] { setValue("wrongCodes", QByteArray("123456")); }, false,
            std::nullopt, false},
        {"junk",
            [&] {
                QByteArray junk(4096, Qt::Uninitialized);
                QRandomGenerator(7).generate(junk.begin(), junk.end());
                writeFile(file, junk);
            },
            true, HeldBack::newAddressesUnreadable, true},
        {"a folder in its place",
            [&] {
                QFile::remove(file);
                QDir().mkpath(file);
            },
            true, HeldBack::newAddressesUnreadable, true, false},
    };
    const auto restart = [&] {
        link.reset();
        state = std::make_unique<AppState>();
        link = std::make_unique<PhoneLink>();
        link->start(*state);
    };
    int newAddress = 20;
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        state->updateConfig([&](AppConfig& config) { config.phoneCode = kCode; });
        QDir(file).removeRecursively();
        QFile::remove(file);
        restart();
        ASSERT_TRUE(okFrom("127.0.0.2", link->port(), kCode)); // a paired phone
        damage.make();
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            const LoggedWarnings warnings;
            restart();
            const bool told = damage.toldEveryStart || start == 1;
            EXPECT_EQ(warnings.containing("could not be read"), told ? 1 : 0);
            EXPECT_EQ(warnings.containing("phones that have not used the code"),
                damage.newAddressesHeld ? 1 : 0);
            const bool pairedOwnCount = damage.pairedHeld == HeldBack::addressUnreadable;
            EXPECT_EQ(
                warnings.containing("the phones at 127.0.0.2 pair by asking until a new code"),
                pairedOwnCount ? 1 : 0);
            EXPECT_EQ(state->phone.pairingRecordUnreadable, damage.newAddressesHeld);
            EXPECT_EQ(state->phone.pairedAddressesUnreadable,
                pairedOwnCount ? QStringList{"127.0.0.2"} : QStringList());
            EXPECT_EQ(state->phone.pairingRecordUnsaved, !damage.fileWritable);
            if (damage.fileWritable && damage.newAddressesHeld) {
                // Kept as no number, as earlier versions read a count they cannot use.
                bool isNumber = true;
                QSettings().value("phoneLink/wrongCodesFromNewPeers").toString().toInt(&isNumber);
                EXPECT_FALSE(isNumber);
            }

            const auto newPeer = QStringLiteral("127.0.0.%1").arg(newAddress++);
            EXPECT_EQ(okFrom(newPeer, link->port(), kCode), !damage.newAddressesHeld);
            if (damage.newAddressesHeld) {
                EXPECT_EQ(state->phone.lastHeldBack, HeldBack::newAddressesUnreadable);
            }
            EXPECT_EQ(okFrom("127.0.0.2", link->port(), kCode), !damage.pairedHeld);
            if (damage.pairedHeld) {
                EXPECT_EQ(state->phone.lastHeldBack, *damage.pairedHeld);
            }
            const auto tab = tabTexts();
            EXPECT_TRUE(tab.filter("za dużo").isEmpty()) << tab.join(u'\n').toStdString();
            EXPECT_EQ(tab.filter("Nie udało się odczytać liczników błędnych kodów parowania z "
                             + file + ", więc ten kod nie sparuje telefonów")
                          .size(),
                damage.newAddressesHeld ? 1 : 0);
            EXPECT_EQ(tab.filter("tych sparowanych adresów: 127.0.0.2, więc ten kod ich nie "
                                 "sparuje")
                          .size(),
                pairedOwnCount ? 1 : 0);
            const bool anyHeld = damage.newAddressesHeld || damage.pairedHeld;
            EXPECT_EQ(tab.filter(QRegularExpression("^Wstrzymane.*nie udało się odczytać")).size(),
                anyHeld ? 1 : 0);
        }

        // Letting the paired phone pair makes its own count good; a new code makes all good.
        QSignalSpy asked(link.get(), &PhoneLink::pairingAsked);
        PhoneClient::Waiting asking("127.0.0.2", link->port(), {{"type", "pairRequest"}});
        ASSERT_EVENTUALLY(asked.size() == 1, 5000);
        link->answerPairing(true);
        ASSERT_EVENTUALLY(asking.answered(), 5000);
        EXPECT_TRUE(state->phone.pairedAddressesUnreadable.isEmpty());
        EXPECT_TRUE(okFrom("127.0.0.2", link->port(), kCode));
        state->updateConfig([](AppConfig& config) { config.phoneCode = QStringLiteral("562011"); });
        EXPECT_FALSE(state->phone.pairingRecordUnreadable);
        const LoggedWarnings warnings;
        restart();
        if (!damage.fileWritable) {
            // Nothing can be kept where nothing can be read: still told as it is.
            EXPECT_EQ(warnings.containing("could not be read"), 1);
            EXPECT_TRUE(state->phone.pairingRecordUnreadable);
            continue;
        }
        EXPECT_EQ(warnings.containing("could not be read"), 0);
        EXPECT_FALSE(state->phone.pairingRecordUnreadable);
        EXPECT_TRUE(okFrom("127.0.0.2", link->port(), QStringLiteral("562011")));
        EXPECT_TRUE(okFrom(QStringLiteral("127.0.0.%1").arg(newAddress++), link->port(),
            QStringLiteral("562011")));
        EXPECT_TRUE(tabTexts().filter("odczytać").isEmpty());
    }
}

// The link is the first in the process to read a file edited by hand: QSettings takes its
// byte-order mark and its "#" comment for damage, yet the record is read as it stands.
TEST_F(Record, AHandEditedFileReadFirstByTheLinkKeepsTheRecord) {
    const auto file = QSettings().fileName();
    link.reset();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    writeFile(file,
        "\xef\xbb\xbf# edited by hand\n[General]\nupdateFeedURL=\n\n[phoneLink]\n"
        "knownPeers=127.0.0.2\nwrongCodes=111111\nwrongCodesFromNewPeers=9\n");
    const LoggedWarnings warnings;
    link = std::make_unique<PhoneLink>();
    link->start(*state);
    EXPECT_EQ(warnings.containing("could not be read"), 0);
    EXPECT_FALSE(state->phone.pairingRecordUnreadable);
    // One wrong code from a new address is left of the allowance.
    EXPECT_FALSE(okFrom("127.0.0.20", link->port(), QStringLiteral("900000")));
    EXPECT_TRUE(state->phone.codeRefusesNewPhones);
    EXPECT_TRUE(okFrom("127.0.0.2", link->port(), kCode));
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
    if (ProcessMemory::reflectsTheApplication()) {
        EXPECT_LE(added, 24 * 1024 * 1024);
    }

    EXPECT_LT(QFileInfo(file).size(), 8 * 1024);
    EXPECT_FALSE(state->phone.pairingRecordUnreadable);
    // The counts are as they were.
    for (int i = 0; i < PairingGuard::kWrongCodesFromNewPeers - 3; ++i) {
        EXPECT_FALSE(okFrom(QStringLiteral("127.0.0.%1").arg(20 + i), link->port(),
            QStringLiteral("90000%1").arg(i)));
    }
    EXPECT_TRUE(state->phone.codeRefusesNewPhones);

    // The next start reads the small record as it is: spent by wrong codes, which it says.
    const LoggedWarnings warnings;
    link = std::make_unique<PhoneLink>();
    link->start(*state);
    EXPECT_EQ(warnings.containing("could not be read"), 0);
    EXPECT_FALSE(state->phone.pairingRecordUnreadable);
    EXPECT_TRUE(state->phone.codeRefusesNewPhones);
    EXPECT_FALSE(okFrom("127.0.0.40", link->port(), kCode));
    EXPECT_EQ(state->phone.lastHeldBack, PhoneStatus::HeldBack::newAddressesSpent);
}

} // namespace
