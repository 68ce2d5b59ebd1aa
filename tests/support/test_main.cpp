#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/app_identity.h"

namespace {

// Points HOME and the XDG folders at a fresh folder before Qt or the library reads them.
QTemporaryDir* makeTemporaryHome() {
    auto* home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/vessamoor-test-XXXXXX"));
    const auto root = home->path();
    for (const auto* sub : {".config", ".local/share", ".cache", "run"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/run"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toUtf8());
    return home;
}

} // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QTemporaryDir> home(makeTemporaryHome());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppIdentity::apply();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
