#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

// A new private folder (mode 0700, random name after `prefix`) for data that exists only
// while it is being imported; removed with the object. It lies in the private runtime folder,
// or in the system's temporary folder when that cannot be made.
std::unique_ptr<QTemporaryDir> makeScratchFolder(const QString& prefix);
