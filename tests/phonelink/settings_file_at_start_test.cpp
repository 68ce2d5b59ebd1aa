#include <csignal>
#include <filesystem>
#include <functional>

#include <sys/prctl.h>

#include <linux/capability.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include "phone_client.h"
#include "phonelink/pairing_record.h"
#include "support/eventually.h"
#include "support/library_fixture.h"

namespace {

const QString kCode = QStringLiteral("004242");

// The TCP ports the process listens on, from the kernel's tables of its sockets.
QList<quint16> listeningPorts(qint64 pid) {
    const auto proc = QStringLiteral("/proc/%1").arg(pid);
    QSet<QByteArray> sockets;
    std::error_code error;
    for (const auto& fd :
        std::filesystem::directory_iterator((proc + QStringLiteral("/fd")).toStdString(), error)) {
        const auto target = std::filesystem::read_symlink(fd.path(), error).string();
        if (target.starts_with("socket:["))
            sockets.insert(QByteArray::fromStdString(target.substr(8, target.size() - 9)));
    }
    QList<quint16> ports;
    for (const auto* table : {"/net/tcp", "/net/tcp6"}) {
        QFile file(proc + QLatin1String(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const auto& line : file.readAll().split('\n').mid(1)) {
            // sl local_address rem_address st … inode
            const auto fields = line.simplified().split(' ');
            constexpr auto kListening = "0A";
            if (fields.size() > 9 && fields[3] == kListening && sockets.contains(fields[9]))
                ports.append(fields[1].split(':').last().toUShort(nullptr, 16));
        }
    }
    return ports;
}

// The application started over the settings file as a case left it, with the phone link's code
// kCode; it ends when the object does.
class RunningApp {
public:
    explicit RunningApp(bool asUser) {
        // A file's mode keeps the application out as it keeps a user out: root's override is
        // not passed on.
        if (asUser) {
            m_process.setChildProcessModifier([] {
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
            });
        }
        m_process.start(QStringLiteral(VESSAMOOR_APP_BINARY), {});
    }
    ~RunningApp() { quit(); }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    // The phone link's port once it listens, having read its record; 0 if it never does.
    quint16 linkPort() {
        QList<quint16> ports;
        (void)QTest::qWaitFor(
            [&] {
                ports = listeningPorts(m_process.processId());
                return ports.size() == 1 || m_process.state() == QProcess::NotRunning;
            },
            60000);
        return ports.size() == 1 ? ports.first() : 0;
    }
    // Everything it logged, once it has quit.
    QByteArray logAtEnd() {
        quit();
        EXPECT_EQ(m_process.state(), QProcess::NotRunning);
        return m_process.readAllStandardError();
    }

private:
    void quit() {
        // A process id of 0 would reach the whole process group.
        if (const auto pid = pid_t(m_process.processId()); pid > 0) {
            ::kill(pid, SIGTERM);
            m_process.waitForFinished(60000);
        }
    }

    QProcess m_process;
};

void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray windowsLineEnds(QByteArray text) {
    return text.replace("\n", "\r\n");
}

QByteArray withoutLastLineEnd(QByteArray text) {
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text;
}

// The settings file as the application wrote it with a pairing record, then edited by hand as
// the README tells for the update feed, or damaged, before the application starts. A hand edit
// leaves the record as it was, whatever it leaves outside the record in whatever encoding: no
// code is held back and the file is left alone. Damage to the record, or to the file as a whole,
// is told once and holds the codes back, as it did before.
TEST(SettingsFileAtStart, AHandEditedFileKeepsTheRecordAndDamageHoldsTheCodesBack) {
    auto config = LibraryFixture::configWith({});
    config.onboarded = true;
    config.phoneCode = kCode;
    LibraryFixture::writeConfig(config);
    const auto file = QSettings().fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    PairingRecord record;
    record.wrongFromNewPeers = 3;
    record.knownPeers = {QStringLiteral("127.0.0.2")};
    record.wrongFromKnownPeers = {{QStringLiteral("127.0.0.2"), 1}};
    record.wrongCodes = {QStringLiteral("111111"), QStringLiteral("222222")};
    QByteArray written;
    {
        QSettings settings;
        settings.setValue(QStringLiteral("updateFeedURL"), QString());
        settings.sync();
        ASSERT_TRUE(record.save());
        written = readFile(file);
        QFile::remove(file);
    }
    ASSERT_TRUE(written.endsWith("\nwrongCodesFromNewPeers=3\n")) << written.toStdString();
    const auto feedEdited = [&](const QByteArray& feedLine) {
        return QByteArray(written).replace("updateFeedURL=\n", feedLine);
    };

    struct Case {
        const char* name;
        QByteArray contents; // empty for the cases made otherwise
        bool whole;
        std::function<void()> make = {};
        bool writable = true;
    };
    QByteArray junk(4096, Qt::Uninitialized);
    QRandomGenerator(7).generate(junk.begin(), junk.end());
    const QList<Case> cases{
        {"no final line end", withoutLastLineEnd(written), true},
        {"Windows line ends, no final one", withoutLastLineEnd(windowsLineEnds(written)), true},
        {"Windows line ends", windowsLineEnds(written), true},
        {"a byte-order mark", "\xef\xbb\xbf" + withoutLastLineEnd(written), true},
        {"comments and blank lines",
            "# Vessamoor\n; edited by hand\n\n"
                + feedEdited("updateFeedURL=\n\n# the record\n")
                      .replace("[phoneLink]\n", "[phoneLink]\n; kept by the link\n\n")
                + "\n# end",
            true},
        {"a section after the record", withoutLastLineEnd(written + "\n[zzz]\nedited=by hand\n"),
            true},
        {"a stray word in [General]", feedEdited("updateFeedURL=\nzapomniane\n"), true},
        {"updateFeedURL without \"=\"", feedEdited("updateFeedURL\n"), true},
        {"a section of the user's own with a word in it",
            feedEdited("updateFeedURL=\n\n[moje]\nnotatka\n"), true},
        {"a comment in ISO-8859-2", "# \xb1\xe6\xea\n" + written, true},
        {"a comment in cp1250", feedEdited("updateFeedURL=\n; \xb9\xe6\xea\n"), true},
        {"an updateFeedURL in ISO-8859-2",
            feedEdited("updateFeedURL=https://example.org/\xb1\xe6\xea\n"), true},
        {"a header without \"]\"", feedEdited("updateFeedURL=\n\n[moje\nklucz=1\n"), true},
        {"a form-feed line", feedEdited("updateFeedURL=\n\f\n"), true},
        {"a quote left open after the record",
            written
                + "\n[moje]\nnotatka=\"bez ko\xc5\x84"
                  "ca\n",
            true},
        {"junk", junk, false},
        {"a stray word in the record",
            QByteArray(written).replace("[phoneLink]\n", "[phoneLink]\nzapomniane\n"), false},
        {"bytes that are no UTF-8 in the record",
            QByteArray(written).replace("knownPeers=", "knownPeers=\xb1\xe6\xea, "), false},
        {"the record's header without \"]\", a section after it",
            QByteArray(written + "\n[zzz]\nedited=by hand\n").replace("[phoneLink]", "[phoneLink"),
            false},
        // QSettings reads on past the line end, and takes the record for part of an earlier line.
        {"a quote left open before the record",
            feedEdited("updateFeedURL=\"https://example.org/feed\n"), false},
        {"a backslash ending the line before the record's header",
            feedEdited("updateFeedURL=C:\\\n").replace("\n\n[phoneLink]", "\n[phoneLink]"), false},
        {"cut to nothing", {}, false, [&] { writeFile(file, {}); }},
        {"cut in the record's last key", written.left(written.size() - 12), false},
        {"cut after the record's last \"=\"", withoutLastLineEnd(written).chopped(1), false},
        {"cut where a line ends, in the record",
            written.left(written.indexOf("wrongCodesFromNewPeers=")), false},
        {"cut in a section header", written.left(written.indexOf("[phoneLink]") + 6), false},
        {"a mode that keeps the user out", {}, false,
            [&] {
                writeFile(file, written);
                QFile::setPermissions(file, {});
            },
            false},
        {"a folder in its place", {}, false, [&] { QDir().mkpath(file); }, false},
    };
    int newAddress = 20;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QDir(file).removeRecursively();
        QFile::remove(file);
        if (each.make)
            each.make();
        else
            writeFile(file, each.contents);

        RunningApp app(!each.writable);
        const auto port = app.linkPort();
        ASSERT_NE(port, 0);
        if (each.whole) {
            EXPECT_EQ(readFile(file), each.contents) << "the file is left as it was";
        } else if (each.writable) {
            EXPECT_TRUE(readFile(file).contains("\nwrongCodesFromNewPeers=unreadable\n"));
        }
        const auto newPeer = QStringLiteral("127.0.0.%1").arg(newAddress++);
        const auto reply
            = PhoneClient::sendFrom(newPeer, port, {{"type", "hello"}, {"code", kCode}})
                  .reply.value_or(QJsonObject());
        if (each.whole) {
            EXPECT_EQ(reply.value("ok"), true);
        } else {
            EXPECT_EQ(reply.value("error"),
                "Kod wstrzymany, bo nie udało się odczytać liczników błędnych kodów — zobacz kartę "
                "Telefon na komputerze");
        }
        const auto log = app.logAtEnd();
        EXPECT_EQ(log.count("could not be read in full"), each.whole ? 0 : 1) << log.toStdString();
        EXPECT_EQ(log.count("could not be saved"), each.writable ? 0 : 1) << log.toStdString();
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
