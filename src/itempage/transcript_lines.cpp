/*
 * Picks an item's transcript lines from transcript.srt, falling back to the stored result when the
 * file is missing or parses to no lines, and derives per-line data from them: start seconds,
 * speaker labels where the speaker changes, and which line playback is at. Speakers and
 * translations are read from their own files in the item folder.
 */
#include "itempage/transcript_lines.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "library/file_io.h"
#include "library/paths.h"
#include "library/srt_reader.h"

namespace TranscriptLines {

namespace {

constexpr double kLead = 0.05; // seconds a line lights up before its start

std::optional<QString> srtPath(const SessionItem& item) {
    return Paths::resolveInItem(item.dir, QStringLiteral("transcript.srt"));
}

// A missing file gives the default version with exists false, equal to the version returned with
// lines from result.json.
FileVersion versionOf(const QString& srt) {
    const QFileInfo file(srt);
    if (!file.exists())
        return {};
    return {true, file.lastModified(), file.size()};
}

} // namespace

QList<NoteResult::Line> load(const SessionItem& item) {
    return loadWithVersion(item).lines;
}

FileVersion version(const SessionItem& item) {
    const auto srt = srtPath(item);
    return srt ? versionOf(*srt) : FileVersion{};
}

Loaded loadWithVersion(const SessionItem& item) {
    if (const auto srt = srtPath(item)) {
        // Taken first: a file replaced while it is read is read again next time.
        if (auto fileVersion = versionOf(*srt); fileVersion.exists) {
            if (auto lines = parseSRT(*srt); !lines.isEmpty())
                return {std::move(lines), std::move(fileVersion)};
        }
    }
    if (item.result && item.result->transcript)
        return {*item.result->transcript, {}};
    return {};
}

QList<std::optional<double>> starts(const QList<NoteResult::Line>& lines) {
    QList<std::optional<double>> result;
    result.reserve(lines.size());
    for (const auto& line : lines)
        result.append(line.time ? Speakers::seconds(*line.time) : std::nullopt);
    return result;
}

std::optional<Speakers> matchingSpeakers(const QString& dir, qsizetype lineCount) {
    auto speakers = Speakers::load(dir);
    // Any count mismatch, such as 12 segments for 11 lines, drops the speakers entirely rather
    // than misaligning them.
    if (!speakers || speakers->segments.size() != lineCount)
        return std::nullopt;
    return speakers;
}

std::optional<QString> speakerLabel(const std::optional<Speakers>& speakers, qsizetype index) {
    if (!speakers || index < 0 || index >= speakers->segments.size())
        return std::nullopt;
    const auto& label = speakers->segments[index];
    // A run of one label shows once: labels A, A, B give A at 0, nothing at 1, B at 2.
    if (index > 0 && speakers->segments[index - 1] == label)
        return std::nullopt;
    return label;
}

std::optional<QStringList> translation(const QString& dir, const QString& language) {
    const auto name = QStringLiteral("transcript.") + language + QStringLiteral(".json");
    if (!Paths::isPathComponent(name))
        return std::nullopt;
    const auto bytes = FileIO::readInItem(dir, name);
    if (!bytes)
        return std::nullopt;
    const auto document = QJsonDocument::fromJson(*bytes);
    if (!document.isArray())
        return std::nullopt;
    QStringList texts;
    for (const auto& value : document.array()) {
        // One non-string element discards the whole file, not just that line.
        if (!value.isString())
            return std::nullopt;
        texts.append(value.toString());
    }
    return texts;
}

bool isActive(std::optional<double> start, std::optional<double> end, double time, bool playing) {
    // At time 0 while paused no line is active. With start 10 and end 12: at 9.96, 10 <= 10.01 so
    // it is active; at 11.95, 12.00 < 12 fails so it is not.
    if (!start || !(playing || time > 0))
        return false;
    return *start <= time + kLead && (!end || time + kLead < *end);
}

std::optional<qsizetype> followedLine(
    const QList<std::optional<double>>& starts, double time, bool playing) {
    if (!playing)
        return std::nullopt;
    // Scans from the end, so with unsorted starts the highest index that has begun wins, not the
    // latest start.
    for (auto i = starts.size() - 1; i >= 0; --i) {
        if (starts[i] && *starts[i] <= time + kLead)
            return i;
    }
    return std::nullopt;
}

} // namespace TranscriptLines
