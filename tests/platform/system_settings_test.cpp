/*
 * Checks that the sound input settings link is recognised and opened through a
 * gnome-control-center program found on PATH, and that both ways of opening fail when no such
 * program can be found. The first test writes a script that records the arguments it was called
 * with to a marker file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

#include "platform/system_settings.h"
#include "support/test_home.h"

TEST(SystemSettings, SoundInputLinkOpensTheDesktopSettings) {
    // A stand-in for the desktop's settings program that notes how it was called.
    const auto bin = TestHome::path() + QStringLiteral("/bin");
    const auto marker = TestHome::path() + QStringLiteral("/called");
    // The script writes its arguments to the marker file, so the test can see which settings panel
    // was asked for.
    TestHome::writeExecutable(QStringLiteral("bin/gnome-control-center"),
        QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
    // The test folder is put first, so this script is found before any installed program of the
    // same name.
    qputenv("PATH", (bin + u':' + qEnvironmentVariable("PATH")).toUtf8());

    const QUrl link(SystemSettings::soundInputUrl());
    ASSERT_TRUE(SystemSettings::isSettingsLink(link));
    EXPECT_FALSE(SystemSettings::isSettingsLink(QUrl(QStringLiteral("https://example.com"))));
    ASSERT_TRUE(SystemSettings::open(link));
    // The script may still be running after open returns, so the test polls first for the file and
    // then for its full contents.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return TestHome::readFile(QStringLiteral("called")) == "sound\n"; }, 5000));
}

TEST(SystemSettings, NoSettingsProgramIsReported) {
    // PATH names only a folder with no programs, so no settings program can be found.
    qputenv("PATH", (TestHome::path() + QStringLiteral("/empty")).toUtf8());
    EXPECT_FALSE(SystemSettings::openSoundInput());
    EXPECT_FALSE(SystemSettings::open(QUrl(SystemSettings::soundInputUrl())));
}
