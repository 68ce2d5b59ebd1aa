#pragma once

#include "library/app_config.h"
#include "library/file_io.h"

// Brings config.json into memory at start and writes it back. No state of its own.
namespace ConfigStore {

// Moves a former library into place (migrateLegacyData), creates the library folder (mode
// 0700) and its sessions folder, then reads and strictly decodes config.json. Never fails:
// - decodable file: its document;
// - something at config.json that cannot be read or decoded (bad JSON, a folder): the default
//   document, and nothing is written (save() keeps the old file aside before replacing it);
// - nothing there: the default document, also written to config.json.
AppConfig load();

// When ~/tarnwickfold exists and ~/Vessamoor does not: renames the former to the latter, then
// rewrites the old absolute prefix (with its trailing "/") to the new one in every item's
// output.txt and context.md that contains it. Only load() needs to call it.
void migrateLegacyData();

// When something at config.json cannot be read or decoded, renames it to
// "config.json.broken-<yyyyMMdd-HHmmss>" (local time) beside it, so that no project is lost
// when a new document is written. Gives the new path of the broken file, or nullopt when there
// was none (nothing there, or a decodable file); an error when the rename failed and the file
// is still at config.json.
std::expected<std::optional<QString>, FileIO::WriteError> keepBrokenAside();

// Keeps a broken config.json aside (keepBrokenAside), then writes `config` atomically in the
// stored form (AppConfig::encode: pretty-printed, keys sorted, "/" unescaped).
// False, with the file on disk unchanged, when either step failed.
FileIO::WriteResult save(const AppConfig& config);

} // namespace ConfigStore
