#pragma once

#include <QString>

// The folders the file panels open in, kept across runs: where files were last taken from for
// an import, and where a file was last saved; the home folder before the first.
namespace PanelFolders {

enum class Use { import, save };

QString start(Use use);
void remember(Use use, const QString& folder);

} // namespace PanelFolders
