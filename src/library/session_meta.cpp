/*
 * Implements SessionMeta's helpers: the kind test, the files a record names, the form of new item
 * ids and the test for it, and the JSON round trip of session.json, where load reads the file
 * under a size limit and decodes it strictly, and save writes the encoded record atomically.
 */
#include "library/session_meta.h"

#include <QLocale>
#include <QRegularExpression>

#include "library/file_io.h"

using nlohmann::json;

bool SessionMeta::isRecording() const {
    return kind == QStringLiteral("note") || kind == QStringLiteral("import");
}

QStringList SessionMeta::namedFiles() const {
    // Order: recording, screenshots in record order, then attached files; only an empty audioFile
    // is left out.
    QStringList named;
    if (!audioFile.isEmpty())
        named.append(audioFile);
    for (const auto& screen : screens)
        named.append(screen.file);
    named.append(files.value_or(QStringList()));
    return named;
}

// The date part is always 17 characters ("yyyy-MM-dd_HHmmss"), followed by "_" and the project.
QString SessionMeta::newId(const QString& project, const QDateTime& date) {
    // The C locale keeps ASCII digits and the Gregorian calendar whatever the user's locale.
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd_HHmmss")) + u'_'
        + project;
}

QString SessionMeta::idPattern() {
    // The tail accepts any text without "/", so a "-2" suffix and an empty project both match.
    return QStringLiteral(R"(\d{4}-\d{2}-\d{2}_\d{6}_[^/]*)");
}

bool SessionMeta::isItemId(const QString& name) {
    // Anchored, so the whole name must match; compiled once and reused by later calls.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(idPattern()));
    return pattern.match(name).hasMatch();
}

std::optional<SessionMeta> SessionMeta::decode(const QByteArray& bytes) {
    return Json::decode<SessionMeta, json>(bytes);
}

QByteArray SessionMeta::encode() const {
    return Json::encode<json>(*this, 2);
}

std::optional<SessionMeta> SessionMeta::load(const QString& dir) {
    const auto bytes
        = FileIO::readInItem(dir, QStringLiteral("session.json"), FileIO::kSmallFileLimit);
    return bytes ? decode(*bytes) : std::nullopt;
}

FileIO::WriteResult SessionMeta::save(const QString& dir) const {
    // The file is always session.json directly inside `dir`.
    return FileIO::writeAtomically(dir + QStringLiteral("/session.json"), encode());
}
