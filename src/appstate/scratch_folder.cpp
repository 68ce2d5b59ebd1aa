/*
 * Makes a QTemporaryDir named `prefix` plus six random characters, under RuntimeDir::path() or,
 * when that is empty, QDir::tempPath().
 */
#include "appstate/scratch_folder.h"

#include <QDir>

#include "platform/runtime_dir.h"

std::unique_ptr<QTemporaryDir> makeScratchFolder(const QString& prefix) {
    const auto runtime = RuntimeDir::path();
    const auto base = runtime.isEmpty() ? QDir::tempPath() : runtime;
    return std::make_unique<QTemporaryDir>(base + u'/' + prefix + QStringLiteral("XXXXXX"));
}
