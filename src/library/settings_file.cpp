#include "library/settings_file.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace SettingsFile {

namespace {

// Written settings escape every control character but the line ends; a hand-edited file may
// have tabs and Windows line ends.
bool isTextByte(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x20 || byte == '\t' || byte == '\r' || byte == '\n';
}

bool isWholeLine(const QByteArray& line, QStringDecoder& decoder) {
    if (!std::all_of(line.begin(), line.end(), isTextByte))
        return false;
    const QString text = decoder.decode(line);
    if (decoder.hasError())
        return false;
    // QSettings itself takes a section header without its bracket for damage.
    const auto trimmed = line.trimmed();
    return !trimmed.startsWith('[') || trimmed.contains(']');
}

} // namespace

bool isWhole(const QString& path) {
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    // Line by line: the file may be large, and line ends split no character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QByteArray line;
    while (!file.atEnd()) {
        line = file.readLine();
        if (line.isEmpty() || !isWholeLine(line, decoder))
            return false;
    }
    return file.error() == QFileDevice::NoError && line.endsWith('\n');
}

} // namespace SettingsFile
