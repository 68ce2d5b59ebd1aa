#pragma once

#include <QString>

// The desktop's file manager.
namespace FileManager {

// Asks the file manager to show the file or folder selected in the folder that holds it
// (org.freedesktop.FileManager1.ShowItems on the session bus). When no file manager answers,
// the nearest existing folder that holds it is opened instead. The path itself is never opened,
// so a file is never run or shown in another program. Returns at once.
void reveal(const QString& path);

} // namespace FileManager
