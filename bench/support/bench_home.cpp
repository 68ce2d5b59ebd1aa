#include "support/bench_home.h"

#include <QDir>
#include <QFile>

BenchHome::BenchHome()
    : m_folder(QDir::tempPath() + QStringLiteral("/vessamoor-bench-XXXXXX")) {
    if (!m_folder.isValid())
        qFatal("no temporary folder");
    const auto root = m_folder.path();
    qputenv("HOME", root.toUtf8());
    const std::pair<const char*, const char*> folders[] = {{"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"}, {"XDG_CACHE_HOME", ".cache"},
        {"XDG_STATE_HOME", ".local/state"}, {"XDG_RUNTIME_DIR", "run"}};
    for (const auto& [variable, folder] : folders) {
        const auto path = root + u'/' + QLatin1String(folder);
        QDir().mkpath(path);
        qputenv(variable, path.toUtf8());
    }
    // Qt ignores a runtime folder that others may enter.
    QFile::setPermissions(root + QStringLiteral("/run"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-bench");
    // On a display when there is one (Xvfb under scripts/ci-services): the window then has its
    // real size, and X's round trips are paid as users pay them.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
