#include "library/settings_file.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace SettingsFile {

namespace {

constexpr QByteArrayView kByteOrderMark("\xef\xbb\xbf");

// Written settings escape every control character but the line ends; a hand-edited file may
// have tabs and Windows line ends.
bool isTextByte(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x20 || byte == '\t' || byte == '\r' || byte == '\n';
}

// QSettings itself takes a section header without its bracket, and a line that is no comment
// and has no "=", for damage. It skips a line starting with "#" as damage too, yet that is how
// comments are written in most files edited by hand, and no key it writes starts so.
bool isWholeLine(QByteArrayView line) {
    const auto trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
        return true;
    if (trimmed.startsWith('['))
        return trimmed.contains(']');
    return trimmed.contains('=');
}

// A piece of the file up to a line feed.
bool isWholeText(const QByteArray& text, QStringDecoder& decoder) {
    if (!std::all_of(text.begin(), text.end(), isTextByte))
        return false;
    // The decoder tells bytes that are no UTF-8 as it makes the text.
    const QString decoded = decoder.decode(text);
    if (decoder.hasError())
        return false;
    // A carriage return alone ends a line for QSettings as well.
    for (const auto& line : text.split('\r')) {
        if (!isWholeLine(line))
            return false;
    }
    return true;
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
    bool first = true;
    while (!file.atEnd()) {
        auto line = file.readLine();
        if (line.isEmpty())
            return false;
        if (first && line.startsWith(kByteOrderMark))
            line.remove(0, kByteOrderMark.size());
        first = false;
        if (!isWholeText(line, decoder))
            return false;
    }
    return file.error() == QFileDevice::NoError;
}

} // namespace SettingsFile
