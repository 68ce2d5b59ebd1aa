#include "library/settings_file.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

namespace SettingsFile {

namespace {

constexpr QByteArrayView kByteOrderMark("\xef\xbb\xbf");

// Text in any 8-bit encoding may hold tabs, form feeds and any line ends; other control bytes
// mean the file was overwritten with what is no text, the section perhaps with it.
bool isTextByte(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x20 || (code >= '\t' && code <= '\r');
}

// Written settings escape every control character; a line edited by hand may have tabs.
bool isSectionByte(char byte) {
    return static_cast<unsigned char>(byte) >= 0x20 || byte == '\t';
}

// QSettings takes a line that is no comment and has no "=" for damage. It skips a line starting
// with "#" as damage too, yet that is how comments are written in most files edited by hand, and
// no key it writes starts so.
bool isWholeSectionLine(QByteArrayView line) {
    if (!std::all_of(line.begin(), line.end(), isSectionByte) || !line.isValidUtf8())
        return false;
    const auto trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#')
        || trimmed.contains('=');
}

} // namespace

std::optional<QStringList> sectionKeys(const QString& path, QByteArrayView name) {
    if (!QFileInfo::exists(path))
        return QStringList();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto text = file.readAll();
    if (file.error() != QFileDevice::NoError || text.isEmpty()
        || !std::all_of(text.begin(), text.end(), isTextByte))
        return std::nullopt;
    if (text.startsWith(kByteOrderMark))
        text.remove(0, kByteOrderMark.size());
    // A carriage return alone ends a line for QSettings as well.
    text.replace('\r', '\n');
    QStringList keys;
    bool inSection = false;
    for (const auto& line : text.split('\n')) {
        const auto trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            const auto close = trimmed.indexOf(']');
            const auto header
                = trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1).trimmed();
            if (close < 0 && name.startsWith(header))
                return std::nullopt;
            inSection = header == name;
        } else if (inSection) {
            if (!isWholeSectionLine(line))
                return std::nullopt;
            if (const auto equals = trimmed.indexOf('=');
                equals > 0 && !trimmed.startsWith(';') && !trimmed.startsWith('#')) {
                keys.append(QString::fromUtf8(name) + u'/'
                    + QString::fromUtf8(trimmed.first(equals).trimmed()));
            }
        }
    }
    return keys;
}

} // namespace SettingsFile
