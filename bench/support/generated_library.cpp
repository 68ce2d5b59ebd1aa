/*
 * Builds the same benchmark library on disk every run: a configuration of projects and groups,
 * then one folder per item with its material, transcript, analysis, status and session file, then
 * the AI state of the larger projects. Every random choice comes from one Speech seeded once and
 * passed through each step, so the order of calls decides each item's content, and an added,
 * dropped or reordered draw changes every item after it. Items are stamped an hour apart from a
 * fixed UTC start. The screenshot and the audio are made once and shared by all folders.
 */
#include "support/generated_library.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <unistd.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>

#include <nlohmann/json.hpp>

#include "audio/audio_tools.h"
#include "library/app_config.h"
#include "library/config_store.h"
#include "library/note_result.h"
#include "library/paths.h"
#include "library/session_meta.h"
#include "library/speakers.h"
#include "projectstate/state_store.h"
#include "support/generated_states.h"
#include "support/speech.h"

namespace {

// Appended to the twentieth cue of the rare items; the header's kRareWord is the plain spelling
// searched for.
const QString kRarePhrase = QStringLiteral(" Dzwonił pan Żurawiński.");

// Projects with their share of the filed items (in percent) and their groups, the user's main
// project holding almost half of them; each project's second group sits inside its first, and in
// a project of five groups or more its third inside its second.
struct ProjectPlan {
    const char* id;
    const char* name;
    // Percent of the filed items; place() treats the shares as consecutive ranges of a roll from 0
    // to 99.
    int share;
    // Group names in order; their ids come from their index through groupId().
    QStringList groups;
};

// The shares add up to exactly 100, matching place()'s roll. The first entry holds the largest
// share, which write() takes as weight 1. The second entry is the one that gets the pending
// proposal.
const QList<ProjectPlan> kProjects{
    {"dom-wilanow", "Dom w Wilanowie", 45,
        {"Parter", "Kuchnia", "Zabudowa", "Piętro", "Ogród", "Łazienki", "Instalacje", "Garaż"}},
    {"biuro-mokotow", "Biuro Mokotów", 11, {"Open space", "Sale", "Recepcja", "Serwerownia"}},
    {"kamienica", "Kamienica na Pradze", 8, {"Elewacja", "Klatka", "Dach"}},
    {"pellix", "Pellix", 6, {"Zgłoszenia", "Android", "iOS"}},
    {"sklep", "Sklep internetowy", 5, {"Koszyk", "Płatności"}},
    {"mieszkanie", "Mieszkanie Ochota", 5, {"Łazienka", "Salon"}},
    {"hala", "Hala magazynowa", 4, {"Posadzka", "Instalacje", "Biura"}},
    {"szkola", "Szkoła w Markach", 4, {"Sala gimnastyczna", "Boisko"}},
    {"varda", "Varda", 4, {"Spotkania", "Koncept"}},
    {"klinika", "Klinika weterynaryjna", 3, {"Gabinety", "Poczekalnia"}},
    {"domek", "Domek letniskowy", 3, {"Taras", "Pomost"}},
    {"osiedle", "Osiedle Zielone", 2, {"Budynek A", "Budynek B", "Parking"}},
};

// Projects of at least this share have a state the AI keeps; the smaller ones have none yet.
constexpr int kStateShare = 4;

// The project id, "-g" and the one-based index, so index 2 gives an id ending in "-g3".
QString groupId(const ProjectPlan& project, int index) {
    return QStringLiteral("%1-g%2").arg(QLatin1String(project.id)).arg(index + 1);
}

// Starts from the default document, marks onboarding as done and replaces its projects with the
// planned ones.
AppConfig configuration() {
    auto config = AppConfig::defaultDocument();
    config.onboarded = true;
    config.projects.clear();
    for (const auto& plan : kProjects) {
        Project project;
        project.id = QLatin1String(plan.id);
        project.name = QString::fromUtf8(plan.name);
        project.description
            = QStringLiteral("Notatki, rozmowy i maile o projekcie %1.").arg(project.name);
        QList<ItemGroup> groups;
        for (int i = 0; i < plan.groups.size(); ++i) {
            ItemGroup group{groupId(plan, i), plan.groups[i], {}, {}};
            // Nesting follows the index. The second group hangs under the first. The third hangs
            // under the second only when there are five groups or more, so the eight-group project
            // nests three deep while a three-group project keeps its third group at the top.
            if (i == 1 || (i == 2 && plan.groups.size() >= 5))
                group.parentId = groupId(plan, i - 1);
            groups.append(group);
        }
        project.groups = groups;
        if (project.id == QLatin1String("pellix"))
            project.figmaFiles = QList<FigmaLink>{{"Pq7Xc1LmN0aB", "Pellix — aplikacja"}};
        config.projects.append(project);
    }
    // "p:" names a project and "g:" a group by id; these must match ids built above, here the main
    // project's second group.
    config.favorites = QStringList{"p:dom-wilanow", "g:dom-wilanow-g2", "p:pellix"};
    return config;
}

// Plain writes: the library is thrown away after the run, so nothing is flushed to disk.
void writeFile(const QString& path, const QByteArray& bytes) {
    // A failed open or a short write ends the process.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Whole seconds as SRT's HH:MM:SS,mmm with zero milliseconds: 3725 gives 01:02:05,000.
QString srtTime(int seconds) {
    return QStringLiteral("%1:%2:%3,000")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The first three shapes carry audio and may carry a transcript; the others carry only their
// material.
enum class Shape { voiceNote, call, recording, mail, text, file };

// The processing states of items, as the status file records them; `none` writes no file.
enum class Stage { done, error, ready, none, transcribing, analyzing };

struct Plan {
    Shape shape = Shape::voiceNote;
    Stage stage = Stage::done;
    int cues = 0; // transcript cues of a recording
    bool rare = false; // its transcript names the rare word
    bool unspaced = false; // its transcript holds long runs without a space
    // Left in the inbox instead of being placed in a project.
    bool inbox = false;
    bool trashed = false;
};

// Consecutive ranges of a roll from 0 to 99 give 30% voice notes, 15% calls, 10% recordings, 25%
// mails, 15% texts and 5% files.
Shape pickShape(Speech& speech) {
    const int roll = speech.pick(100);
    if (roll < 30)
        return Shape::voiceNote;
    if (roll < 45)
        return Shape::call;
    if (roll < 55)
        return Shape::recording;
    if (roll < 80)
        return Shape::mail;
    if (roll < 95)
        return Shape::text;
    return Shape::file;
}

// Ranges of a roll from 0 to 999 give 82% done, 4% error, 6% ready, 5% none and 1.5% each
// transcribing and analysing.
Stage pickStage(Speech& speech) {
    const int roll = speech.pick(1000);
    if (roll < 820)
        return Stage::done;
    if (roll < 860)
        return Stage::error;
    if (roll < 920)
        return Stage::ready;
    if (roll < 970)
        return Stage::none;
    if (roll < 985)
        return Stage::transcribing;
    return Stage::analyzing;
}

// Special items are chosen by index, not by chance: index % 500 == 7 holds the rare phrase, index
// % 1000 == 11 is a call of 3,000 cues, and index % 700 == 13 has unspaced runs. These return
// early with stage done, never inbox and never trashed, so they are always filed and analysed.
// They also draw nothing here, which shifts the random stream for every later item.
Plan plan(Speech& speech, int index) {
    Plan plan;
    plan.rare = index % 500 == 7;
    const bool longCall = index % 1000 == 11;
    plan.unspaced = index % 700 == 13;
    if (plan.rare || longCall || plan.unspaced) {
        plan.shape = longCall ? Shape::call : Shape::voiceNote;
        // 40 cues reach cue 20, where the rare phrase goes, and cues 5, 15, 25 and 35, where the
        // unspaced runs go.
        plan.cues = longCall ? 3000 : 40;
        return plan;
    }
    plan.shape = pickShape(speech);
    plan.stage = pickStage(speech);
    // About one item in ten stays in the inbox.
    plan.inbox = speech.chance(0.1);
    // Trashing is by index: 49, 99, 149 and so on, one item in 50.
    plan.trashed = index % 50 == 49;
    switch (plan.shape) {
    case Shape::voiceNote:
        // Each cue stands for 5 seconds, so a voice note of 15 to 60 cues lasts 75 to 300 s.
        plan.cues = speech.between(15, 60);
        break;
    case Shape::recording:
        plan.cues = speech.between(30, 120);
        break;
    case Shape::call:
        plan.cues = speech.between(60, 240);
        break;
    default:
        break;
    }
    return plan;
}

bool isRecording(Shape shape) {
    return shape == Shape::voiceNote || shape == Shape::call || shape == Shape::recording;
}

// The transcript has been made once the item is past transcription.
bool transcribed(const Plan& plan) {
    // Error and ready items get a transcript like done ones; none and transcribing items do not.
    return isRecording(plan.shape) && plan.stage != Stage::none
        && plan.stage != Stage::transcribing;
}

void writeTranscript(const QString& dir, Speech& speech, const Plan& plan) {
    QString srt;
    // Cues are numbered from 1, start 5 s apart and last 4 s: cue 3 runs from 00:00:15,000 to
    // 00:00:19,000.
    for (int cue = 1; cue <= plan.cues; ++cue) {
        auto text = speech.sentence(speech.between(8, 16));
        if (plan.rare && cue == 20)
            text += kRarePhrase;
        // Cues 5, 15, 25 and so on get an unspaced run after a space.
        if (plan.unspaced && cue % 10 == 5)
            text += u' ' + speech.unspaced(250);
        srt += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                   .arg(cue)
                   .arg(srtTime(cue * 5))
                   .arg(srtTime(cue * 5 + 4))
                   .arg(text);
    }
    writeFile(dir + QStringLiteral("/transcript.srt"), srt.toUtf8());
    writeFile(dir + QStringLiteral("/transcript.lang"), "pl\n");
    // Only calls get speakers.json: one segment per cue, switching every three cues, so cues 0–2
    // are "me" and cues 3–5 are "them". Only "them" gets a name.
    if (plan.shape == Shape::call) {
        Speakers speakers;
        for (int cue = 0; cue < plan.cues; ++cue)
            speakers.segments.append(cue / 3 % 2 ? QStringLiteral("them") : QStringLiteral("me"));
        speakers.names.insert(QStringLiteral("them"), QStringLiteral("Pan Marek"));
        writeFile(dir + QStringLiteral("/speakers.json"), speakers.encode());
    }
}

// Draws 1 to 6 requests, ids cr-1 upward; location and quote are each present only by chance, and
// priority is drawn uniformly from three levels.
QList<NoteResult::ChangeRequest> changeRequests(Speech& speech) {
    static const QStringList priorities{"high", "medium", "low"};
    QList<NoteResult::ChangeRequest> requests;
    const int count = speech.between(1, 6);
    for (int i = 1; i <= count; ++i) {
        NoteResult::ChangeRequest request;
        request.id = QStringLiteral("cr-%1").arg(i);
        request.title = speech.sentence(speech.between(3, 7));
        request.what = speech.sentence(speech.between(10, 20));
        request.why = speech.sentence(speech.between(8, 14));
        if (speech.chance(0.5))
            request.location = speech.sentence(3);
        if (speech.chance(0.4))
            request.quote = speech.sentence(speech.between(6, 12));
        request.priority = priorities.at(speech.pick(priorities.size()));
        requests.append(request);
    }
    return requests;
}

// The "done" list of state.json as ticking writes it: ids sorted by code point, compact.
QByteArray doneState(QStringList ids) {
    // Sorts by UCS-4 code points. Plain QString comparison works on UTF-16 units, and that orders
    // characters beyond the BMP differently.
    std::ranges::sort(
        ids, [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    nlohmann::json array = nlohmann::json::array();
    for (const auto& id : ids)
        array.push_back(id.toStdString());
    // dump() without an indent gives the compact form.
    return QByteArray::fromStdString(nlohmann::json{{"done", array}}.dump());
}

// result.json of an analysed item, and state.json with about half its change requests ticked.
void writeAnalysis(const QString& dir, Speech& speech, const Plan& plan, const SessionMeta& meta) {
    NoteResult result;
    result.title = speech.sentence(speech.between(3, 6));
    result.summary = speech.paragraph(speech.between(30, 70));
    QStringList points;
    for (int i = speech.between(3, 5); i > 0; --i)
        points.append(speech.sentence(speech.between(6, 12)));
    result.keyPoints = points;
    if (speech.chance(0.4))
        result.openQuestions = QStringList{speech.sentence(8) + u'?'};
    // Four analyses in five have change requests; each request is ticked with chance 0.45, and
    // state.json is written only when at least one is ticked.
    if (speech.chance(0.8)) {
        const auto requests = changeRequests(speech);
        result.changeRequests = requests;
        QStringList done;
        for (const auto& request : requests) {
            if (speech.chance(0.45))
                done.append(request.id);
        }
        if (!done.isEmpty())
            writeFile(dir + QStringLiteral("/state.json"), doneState(done));
    }
    // Most inbox items get a filing suggestion. Its project is drawn uniformly, not by share. Its
    // group is drawn with chance 0.6, and its confidence falls between 0.35 and 0.84.
    if (plan.inbox && speech.chance(0.85)) {
        const auto& project = kProjects.at(speech.pick(kProjects.size()));
        result.suggestedProjectId = QLatin1String(project.id);
        if (speech.chance(0.6))
            result.suggestedGroupId = groupId(project, speech.pick(project.groups.size()));
        result.suggestionReason = speech.sentence(speech.between(8, 16));
        result.suggestionConfidence = speech.between(35, 84) / 100.0;
    }
    writeFile(dir + QStringLiteral("/result.json"), result.encode());
    // Only filed recordings get output.txt. Inbox items carry the "_inbox" project id, which no
    // path should use.
    if (!plan.inbox && isRecording(plan.shape))
        writeFile(dir + QStringLiteral("/output.txt"),
            QStringLiteral("~/projekty/%1/notatki/%2.md\n").arg(meta.projectId, meta.id).toUtf8());
}

// A full-screen capture of a window full of text, as users' screenshots are: a title bar, a
// sidebar and lines of words of every length.
QByteArray screenshotPng() {
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(250, 249, 247));
    // A fixed seed of its own keeps the picture the same every run and leaves the library's random
    // stream untouched.
    std::mt19937 random(7);
    const auto between
        = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Clips rows at the bottom edge and widths at the right edge; x must not be negative.
    const auto fill = [&](int x, int y, int width, int height, QRgb colour) {
        for (int row = y; row < std::min(y + height, kHeight); ++row)
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(row)) + x,
                std::max(std::min(width, kWidth - x), 0), colour);
    };
    fill(0, 0, kWidth, 72, qRgb(38, 40, 46));
    fill(0, 72, 320, kHeight - 72, qRgb(232, 230, 226));
    // Lines of words every 26 px below the title bar and right of the sidebar: words of 12 to 90
    // px with gaps of 6 to 12 px, until the right margin of 200 px is reached.
    for (int y = 110; y < kHeight - 30; y += 26) {
        for (int x = 380; x < kWidth - 200;) {
            const int word = between(12, 90);
            const int shade = between(30, 90);
            fill(x, y + between(0, 4), word, between(9, 14), qRgb(shade, shade, shade + 10));
            x += word + between(6, 12);
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Every screenshot is one picture, written once and linked into each item folder: the library
// stays small on disk while each item holds a real file.
void linkScreenshot(const QString& path) {
    // Made on first use only: the picture is written once per process into the home folder,
    // outside the sessions folder.
    static const QString picture = [] {
        const auto master = QDir::home().filePath(QStringLiteral("bench-screenshot.png"));
        writeFile(master, screenshotPng());
        return master;
    }();
    // Tries a hard link first and copies only when linking fails; the process ends only if both
    // fail, which includes a target that already exists.
    if (::link(QFile::encodeName(picture).constData(), QFile::encodeName(path).constData()) != 0
        && !QFile::copy(picture, path))
        qFatal("cannot write %s", qPrintable(path));
}

// One second of a quiet tone as AAC: every recording's audio file, so that its page plays and
// draws a real file.
QByteArray shortRecording() {
    // The temporary file goes into the sessions folder, so that folder must already exist; write()
    // creates it before any item is written.
    const auto path = QDir(Paths::sessions()).filePath(QStringLiteral("tone.m4a"));
    auto writer = AudioTools::Writer::create(path, {.bitRate = 32000});
    if (!writer)
        qFatal("cannot write %s", qPrintable(path));
    // One second of samples at the reader's rate; across that buffer the sine makes 440 full
    // cycles at amplitude 0.2.
    std::vector<float> samples(AudioTools::Reader::sampleRate);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * float(std::sin(2 * M_PI * 440 * double(i) / double(samples.size())));
    if (!(*writer)->write(samples) || !(*writer)->finish())
        qFatal("cannot write %s", qPrintable(path));
    // The writer is destroyed before its file is read back and removed.
    writer->reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const auto bytes = file.readAll();
    file.remove();
    return bytes;
}

QList<Screenshot> writeScreens(const QString& dir, Speech& speech) {
    QDir().mkpath(dir + QStringLiteral("/screens"));
    QList<Screenshot> screens;
    // 1 to 3 screenshots, named 001.png upward and stamped 30 s apart.
    for (int number = 1, count = speech.between(1, 3); number <= count; ++number) {
        Screenshot screen;
        screen.file = QStringLiteral("screens/%1.png").arg(number, 3, 10, QLatin1Char('0'));
        screen.t = number * 30.0;
        screen.app = QStringLiteral("Firefox");
        screen.window = speech.sentence(4);
        screen.source = QStringLiteral("live");
        linkScreenshot(dir + u'/' + screen.file);
        screens.append(screen);
    }
    return screens;
}

// The material itself: the mail, the text or the file the item was made from.
void writeMaterial(const QString& dir, Speech& speech, Shape shape, SessionMeta& meta) {
    // Besides writing the material, this sets the fields of meta that go with each shape: the
    // title and email fields, the file list, or the audio file.
    switch (shape) {
    case Shape::mail: {
        const auto subject = speech.sentence(speech.between(3, 7));
        const auto body = speech.paragraph(speech.between(150, 400));
        EmailInfo email;
        email.from = QStringLiteral("Marek Wykonawca <marek@example.com>");
        email.to = QStringLiteral("ja@example.com");
        email.subject = subject;
        email.date = meta.startedAt.toString(Qt::RFC2822Date);
        meta.email = email;
        meta.title = subject;
        // Mail headers and body with CRLF line ends; the body is also written alone to body.txt.
        writeFile(dir + QStringLiteral("/email.eml"),
            QStringLiteral("From: %1\r\nTo: %2\r\nSubject: %3\r\nDate: %4\r\n\r\n%5\r\n")
                .arg(*email.from, *email.to, subject, *email.date, body)
                .toUtf8());
        writeFile(dir + QStringLiteral("/body.txt"), body.toUtf8());
        break;
    }
    case Shape::text: {
        const auto text = speech.paragraph(speech.between(150, 400));
        // Fields 0 to 5 split at spaces: the first six words become the title.
        meta.title = text.section(u' ', 0, 5);
        writeFile(dir + QStringLiteral("/text.txt"), text.toUtf8());
        break;
    }
    case Shape::file: {
        // Numbers run from 0 to 999, so two items may share a name; each one sits in its own
        // folder.
        const auto name = QStringLiteral("oferta-%1.pdf").arg(speech.pick(1000));
        QDir().mkpath(dir + QStringLiteral("/files"));
        writeFile(dir + QStringLiteral("/files/") + name, "%PDF-1.4\n%%EOF\n");
        meta.title = name;
        meta.files = QStringList{QStringLiteral("files/") + name};
        break;
    }
    default: {
        // All recordings share one audio file's bytes, made on the first recording item.
        static const QByteArray recording = shortRecording();
        meta.audioFile = QStringLiteral("audio.m4a");
        writeFile(dir + u'/' + meta.audioFile, recording);
        break;
    }
    }
}

// Voice notes and calls both map to "note"; imported recordings map to "import".
QString kindWord(Shape shape) {
    switch (shape) {
    case Shape::voiceNote:
    case Shape::call:
        return QStringLiteral("note");
    case Shape::recording:
        return QStringLiteral("import");
    case Shape::mail:
        return QStringLiteral("email");
    case Shape::text:
        return QStringLiteral("text");
    case Shape::file:
        return QStringLiteral("file");
    }
    return {};
}

// Stage none maps to an empty word, and writeItem then writes no status file.
QByteArray statusWord(Stage stage) {
    switch (stage) {
    case Stage::done:
        return "done";
    case Stage::error:
        return "error";
    case Stage::ready:
        return "ready";
    case Stage::transcribing:
        return "transcribing";
    case Stage::analyzing:
        return "analyzing";
    case Stage::none:
        break;
    }
    return {};
}

// Where a filed item goes: a project by its share, then a group of it for most items, the
// project's first group most often.
void place(Speech& speech, SessionMeta& meta) {
    int roll = speech.pick(100);
    auto project = kProjects.cbegin();
    // Walks the shares as consecutive ranges. A roll of 50 passes the first share of 45, leaving
    // 5, which falls inside the second share of 11, so the second project is chosen. The end check
    // makes the last project take whatever remains.
    while (roll >= project->share && std::next(project) != kProjects.cend()) {
        roll -= project->share;
        ++project;
    }
    meta.projectId = QLatin1String(project->id);
    meta.projectName = QString::fromUtf8(project->name);
    if (speech.chance(0.6)) {
        // Three items in five get a group. Of those, 30% get the first group outright and the rest
        // draw uniformly among all groups, the first included, so the first group is chosen most
        // often.
        const int group = speech.chance(0.3) ? 0 : speech.pick(project->groups.size());
        meta.groupId = groupId(*project, group);
    }
}

SessionMeta writeItem(
    const QString& sessions, Speech& speech, int index, const QDateTime& startedAt) {
    // The order of the draws below is fixed: material, transcript, screenshots, note, then
    // analysis. Any change to it changes every later item.
    const auto item = plan(speech, index);
    SessionMeta meta;
    meta.startedAt = startedAt;
    meta.kind = kindWord(item.shape);
    if (item.inbox)
        meta.projectId = QStringLiteral("_inbox");
    else
        place(speech, meta);
    // The underscore is stripped from the project id before it goes into the item id.
    meta.id = SessionMeta::newId(QString(meta.projectId).remove(u'_'), startedAt);
    if (item.trashed)
        meta.trashed = true;
    const auto dir = QDir(sessions).filePath(meta.id);
    QDir().mkpath(dir);

    writeMaterial(dir, speech, item.shape, meta);
    if (isRecording(item.shape))
        meta.duration = item.cues * 5.0;
    if (transcribed(item))
        writeTranscript(dir, speech, item);
    if (speech.chance(0.12))
        meta.screens = writeScreens(dir, speech);
    if (speech.chance(0.15))
        meta.userNote = speech.sentence(speech.between(4, 12));
    // Only done items are analysed; writeAnalysis reads meta's project id and id, which are set
    // above.
    if (item.stage == Stage::done)
        writeAnalysis(dir, speech, item, meta);
    if (const auto word = statusWord(item.stage); !word.isEmpty())
        writeFile(dir + QStringLiteral("/status"), word);
    // session.json is written last, after the material, screenshots and note have filled in meta.
    writeFile(dir + QStringLiteral("/session.json"), meta.encode());
    return meta;
}

} // namespace

namespace GeneratedLibrary {

QStringList write(int count) {
    // Clears earlier sessions and AI states before anything is written, so the count of folders is
    // exactly `count`.
    QDir(Paths::sessions()).removeRecursively();
    QDir(StateStore::folder()).removeRecursively();
    QDir().mkpath(Paths::sessions());
    if (!ConfigStore::save(configuration()))
        qFatal("cannot write the configuration");

    Speech speech(42);
    // A fixed UTC start; item i starts i hours later.
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
    QStringList folders;
    QHash<QString, QList<SessionMeta>> filed;
    for (int i = 0; i < count; ++i) {
        const auto meta = writeItem(Paths::sessions(), speech, i, start.addSecs(i * 3600LL));
        folders.append(QDir(Paths::sessions()).filePath(meta.id));
        if (!meta.trashed.value_or(false))
            filed[meta.projectId].prepend(meta);
    }
    // Weights are relative to the largest share: a share of 11 gives 11 / 45, about 0.24.
    const int largest = kProjects.first().share;
    for (const auto& plan : kProjects) {
        const auto items = filed.value(QLatin1String(plan.id));
        // Only the nine projects with a share of at least 4 get a state.
        if (plan.share >= kStateShare)
            GeneratedStates::write(
                QLatin1String(plan.id), double(plan.share) / largest, items, speech);
        // Compares addresses, so exactly the second planned project gets the proposal, whatever
        // its share.
        if (&plan == &kProjects.at(1))
            GeneratedStates::propose(QLatin1String(plan.id), items, speech);
    }
    return folders;
}

} // namespace GeneratedLibrary
