#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "app/app_identity.h"
#include "itempage/playback_backend.h"
#include "library/background_pool.h"
#include "support/child_run.h"
#include "support/xdotool.h"

namespace {

// QSettings reads its folder from the environment once per process.
void useSettingsFolder(const QString& folder) {
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder);
}

// Points HOME, the XDG folders and the settings at a fresh folder, or at the home a test handed
// to its child run, which stays.
std::unique_ptr<QTemporaryDir> makeTemporaryHome() {
    std::unique_ptr<QTemporaryDir> home;
    auto root = qEnvironmentVariable(ChildRun::kHandedHome);
    if (root.isEmpty()) {
        home = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/vessamoor-test-XXXXXX"));
        root = home->path();
        for (const auto* sub : {".config", ".local/share", ".cache", "run"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root + QStringLiteral("/run"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toUtf8());
    useSettingsFolder(root + QStringLiteral("/.config"));
    return home;
}

// Every test starts from its own temporary home and leaves the environment as it found it, so
// a test binary run whole behaves as each test does alone under ctest.
class IsolatedTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_home = makeTemporaryHome();
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        // Work a test left to the thread pools (a settings write, say) ends inside its home.
        BackgroundPool::instance()->waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        restore(m_environment);
        m_home.reset();
    }

    static void restore(const QProcessEnvironment& saved) {
        for (const auto& name : QProcessEnvironment::systemEnvironment().keys()) {
            if (!saved.contains(name))
                qunsetenv(name.toLocal8Bit().constData());
        }
        for (const auto& name : saved.keys())
            qputenv(name.toLocal8Bit().constData(), saved.value(name).toLocal8Bit());
        useSettingsFolder(saved.value(QStringLiteral("XDG_CONFIG_HOME")));
    }

    QProcessEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_home;
};

} // namespace

int main(int argc, char** argv) {
    // The process's own home, made before Qt first reads the environment.
    const auto home = makeTemporaryHome();
    // Only the keyring tests, which never run at the same time, reach the session's keyring:
    // any other test would read what those store meanwhile (an account, a token).
    if (!VESSAMOOR_TEST_KEYRING)
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-test-bus");
    // Nothing a test starts is announced on the local network: the machine's Avahi daemon is
    // reached over the system bus, which is out of reach but inside the test's own namespace.
    if (qEnvironmentVariableIsEmpty("VESSAMOOR_AVAHI_NAMESPACE"))
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-test-system-bus");
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest does it to find them) needs no display.
    qputenv("QT_QPA_PLATFORM",
        GTEST_FLAG_GET(list_tests) ? QByteArrayLiteral("offscreen")
                                   : QByteArrayLiteral(VESSAMOOR_TEST_PLATFORM));
    QApplication app(argc, argv);
    AppIdentity::apply();
    // Players in tests run on the back end the application runs.
    chooseMediaBackend();
    ::testing::UnitTest::GetInstance()->listeners().Append(new IsolatedTests);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Xdotool::LastClickReport);
    return RUN_ALL_TESTS();
}
