#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>

#include "support/eventually.h"
#include "support/library_fixture.h"

namespace {

// The settings file is random bytes when the application starts. The main window reads its
// settings before the phone link starts, and the link still finds its record damaged and says
// so.
TEST(DamagedSettings, ThePhoneLinkOfTheRunningApplicationFindsItsRecordDamaged) {
    auto config = LibraryFixture::configWith({});
    config.onboarded = true;
    config.phoneCode = QStringLiteral("004242");
    LibraryFixture::writeConfig(config);
    const auto file = QSettings().fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QByteArray junk(4096, Qt::Uninitialized);
    QRandomGenerator(7).generate(junk.begin(), junk.end());
    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    ASSERT_EQ(settings.write(junk), junk.size());
    settings.close();

    QProcess app;
    QByteArray log;
    QObject::connect(
        &app, &QProcess::readyReadStandardError, [&] { log += app.readAllStandardError(); });
    app.start(QStringLiteral(VESSAMOOR_APP_BINARY), {});
    EXPECT_EVENTUALLY(log.contains("The pairing record in " + file.toUtf8()
                          + " could not be read in full: phones that have not used the code pair "
                            "by asking until a new code is made"),
        60000)
        << log.toStdString();
    ::kill(pid_t(app.processId()), SIGTERM);
    EXPECT_TRUE(app.waitForFinished(60000));
}

} // namespace
