#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "app/single_instance.h"
#include "support/test_home.h"

namespace {

const QString kLink = QStringLiteral("vessamoor://auth?token=a%2Bb%2Fc&state=s1");

QString dataHome() {
    return qEnvironmentVariable("XDG_DATA_HOME");
}

// A session under a window manager without a desktop (openbox, i3): xdg-open and xdg-mime take
// their generic way. They look for a link's handler only where a display is named.
QProcessEnvironment genericSession() {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
    for (const auto* name : {"DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        environment.remove(QString::fromLatin1(name));
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    return environment;
}

struct Finished {
    int exitCode = -1;
    QByteArray output;
};

// Runs a program to its end while the event loop turns, so the running instance can answer.
Finished run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(genericSession());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000))
        return {};
    return {
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

// The application binary reached through a link at `relativePath` under the home folder.
QString linkedBinary(const QString& relativePath) {
    const auto path = TestHome::path() + u'/' + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::link(QStringLiteral(VESSAMOOR_APP_BINARY), path);
    return path;
}

QString entryPath() {
    return dataHome() + QStringLiteral("/applications/vessamoor.desktop");
}

QString entryText() {
    QFile entry(entryPath());
    return entry.open(QIODevice::ReadOnly) ? QString::fromUtf8(entry.readAll()) : QString();
}

QString execLine() {
    for (const auto& line : entryText().split(u'\n'))
        if (line.startsWith(u"Exec="))
            return line;
    return {};
}

// Installs the entry for `binary`, checks it against the desktop entry format, then has
// `opener` open a sign-in callback and gives what the running instance received.
QStringList openThroughEntry(const QString& binary, const QStringList& opener) {
    const auto installed
        = run(QStringLiteral(VESSAMOOR_SCRIPTS "/install-desktop-entry"), {binary});
    EXPECT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    const auto validated = run(QStringLiteral("desktop-file-validate"), {entryPath()});
    EXPECT_EQ(validated.exitCode, 0) << validated.output.toStdString();
    EXPECT_TRUE(validated.output.isEmpty()) << validated.output.toStdString();

    SingleInstance running;
    EXPECT_TRUE(running.claim());
    QStringList received;
    QObject::connect(&running, &SingleInstance::received,
        [&](const QStringList& arguments) { received = arguments; });
    const auto opened = run(opener.first(), opener.mid(1) + QStringList{kLink});
    EXPECT_EQ(opened.exitCode, 0) << opened.output.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 15000));
    return received;
}

TEST(DesktopEntry, GenericXdgOpenHandsTheSignInCallbackToTheRunningApp) {
    const struct {
        const char* what;
        QString binary;
    } cases[] = {
        {"the build's own path", QStringLiteral(VESSAMOOR_APP_BINARY)},
        {"a path with reserved characters",
            linkedBinary(QStringLiteral("Vessamoor (build) #2/vessamoor"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(openThroughEntry(c.binary, {QStringLiteral("xdg-open")}), QStringList{kLink});
        EXPECT_FALSE(execLine().startsWith(u"Exec=\""))
            << "the generic xdg-open cannot read a quoted program: " << execLine().toStdString();
    }

    // The icon the entry names is there in the desktop's sizes.
    EXPECT_TRUE(entryText().contains(u"\nIcon=vessamoor\n")) << entryText().toStdString();
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(
            dataHome() + QStringLiteral("/icons/hicolor/%1x%1/apps/vessamoor.png").arg(side));
        EXPECT_EQ(icon.size(), QSize(side, side)) << side;
    }
}

// Where no plain path can stand for the program, it is quoted as the format says, and a
// desktop that follows the format (GIO) still starts it.
TEST(DesktopEntry, ProgramWithoutAPlainPathIsQuotedAsTheFormatSays) {
    const auto ownDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (TestHome::path() + QStringLiteral("/data (shared)")).toUtf8());
    const auto binary = linkedBinary(QStringLiteral("apps \"$HOME\" `x` \\y/vessamoor"));
    EXPECT_EQ(openThroughEntry(binary, {QStringLiteral("gio"), QStringLiteral("open")}),
        QStringList{kLink});
    EXPECT_TRUE(execLine().startsWith(u"Exec=\"")) << execLine().toStdString();
    qputenv("XDG_DATA_HOME", ownDataHome);
}

} // namespace
