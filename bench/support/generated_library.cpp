#include "support/generated_library.h"

#include <random>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "library/note_result.h"
#include "library/session_meta.h"

namespace {

const QStringList kWords{"budżet", "ściana", "łazienka", "kuchnia", "płytki", "wycena", "termin",
    "umowa", "żółty", "ogrzewanie", "okna", "dach", "elewacja", "instalacja", "projekt",
    "spotkanie", "decyzja", "koszt", "zmiana", "wykonawca", "materiał", "dostawa", "gwarancja",
    "faktura", "zaliczka", "tak", "nie", "to", "jest", "będzie", "może", "trzeba", "jeszcze", "już",
    "potem", "więc", "że", "się", "na", "do", "w", "z", "od", "przy", "który", "który", "dobrze",
    "świetnie", "poniedziałek", "piątek", "tydzień", "miesiąc", "złotych", "tysięcy", "metrów",
    "ekipa"};

class Speech {
public:
    explicit Speech(unsigned seed)
        : m_random(seed) { }

    QString sentence(int words) {
        QStringList picked;
        for (int i = 0; i < words; ++i)
            picked.append(kWords.at(pick(kWords.size())));
        picked.first()[0] = picked.first().at(0).toUpper();
        return picked.join(u' ') + u'.';
    }

    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

private:
    std::mt19937 m_random;
};

// Plain writes: the library is thrown away after the run, so nothing is flushed to disk.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QString srtTime(int seconds) {
    return QStringLiteral("%1:%2:%3,000")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// About 4,500 characters: 40 cues of a dozen words each.
QString transcript(Speech& speech, bool rare) {
    QString srt;
    for (int cue = 1; cue <= 40; ++cue) {
        auto text = speech.sentence(12);
        if (rare && cue == 20)
            text += QStringLiteral(" Dzwonił pan Żurawiński.");
        srt += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                   .arg(cue)
                   .arg(srtTime(cue * 5))
                   .arg(srtTime(cue * 5 + 4))
                   .arg(text);
    }
    return srt;
}

} // namespace

namespace GeneratedLibrary {

QStringList write(const QString& sessionsFolder, int count) {
    Speech speech(42);
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
    QStringList folders;
    for (int i = 0; i < count; ++i) {
        SessionMeta meta;
        meta.projectId = QStringLiteral("temat-%1").arg(i % 10);
        meta.projectName = meta.projectId;
        meta.startedAt = start.addSecs(i * 3600);
        meta.id = SessionMeta::newId(meta.projectId, meta.startedAt);
        meta.kind = QStringLiteral("note");
        meta.audioFile = QStringLiteral("audio.m4a");
        meta.duration = 200;
        const auto dir = QDir(sessionsFolder).filePath(meta.id);
        QDir().mkpath(dir);
        writeFile(dir + QStringLiteral("/session.json"), meta.encode());

        NoteResult result;
        result.title = speech.sentence(4);
        result.summary = speech.sentence(40);
        writeFile(dir + QStringLiteral("/result.json"), result.encode());
        writeFile(
            dir + QStringLiteral("/transcript.srt"), transcript(speech, i % 500 == 7).toUtf8());
        folders.append(dir);
    }
    return folders;
}

} // namespace GeneratedLibrary
