// AppState::translate: a transcript translated line for line, either by Claude Code, which
// writes the output file itself, or by the server's completion, whose answer is checked and
// written here.
#include "appstate/app_state.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>

#include <nlohmann/json.hpp>

#include "library/file_io.h"
#include "library/localization.h"
#include "library/paths.h"
#include "processing/ai_service.h"
#include "processing/claude_code.h"
#include "processing/server_api.h"

namespace {

// One translation in progress: where it reads and writes, and how many lines it must give.
// Claude Code reads the lines from the input and writes the draft; only a draft that passes
// the checks becomes the output. Both are named as the temporaries of atomic writes are, so a
// start removes what a run cut off by a kill leaves behind.
struct Run {
    QString key;
    QString dir; // the item folder
    QString language;
    QString inputName; // ".transcript.lines.<language>.json.XXXXXX"
    QString draftName; // ".transcript.<language>.json.XXXXXX"
    QString outputName; // "transcript.<language>.json"
    qsizetype count = 0;

    QString input() const { return dir + u'/' + inputName; }
    QString draft() const { return dir + u'/' + draftName; }
    QString output() const { return dir + u'/' + outputName; }
};

// ".<name>.XXXXXX", the six letters or digits chosen at random, not taken in the folder.
QString temporaryName(const QString& dir, const QString& name) {
    static constexpr char16_t kLetters[]
        = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        auto temporary = u'.' + name + u'.';
        for (int i = 0; i < 6; ++i)
            temporary += QChar(kLetters[QRandomGenerator::global()->bounded(62)]);
        if (!QFileInfo::exists(dir + u'/' + temporary))
            return temporary;
    }
}

// The input of a run, made anew (never written through whatever may sit at its name).
void writeInput(const Run& run, const QByteArray& linesJSON) {
    QFile file(run.input());
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.write(linesJSON);
}

// What a run leaves besides its output.
void removeRunFiles(const Run& run) {
    QFile::remove(run.input());
    QFile::remove(run.draft());
}

const QString linesRule
    = QStringLiteral(" elementami — element i = tłumaczenie linijki i\n(nie łącz ani nie dziel "
                     "linijek; zachowaj sens mówiony, imiona i nazwy własne bez zmian).");

QString mismatch() {
    return L(QStringLiteral("Tłumaczenie nie zgadza się z liczbą linijek — spróbuj ponownie."));
}

QString claudePrompt(const Run& run) {
    const auto n = QString::number(run.count);
    return QStringLiteral("Przetłumacz transkrypcję rozmowy na język: ") + run.language
        + QStringLiteral(".\nWejście: ") + run.input() + QStringLiteral(" — tablica JSON z ") + n
        + QStringLiteral(" linijkami (kolejne fragmenty mowy).\nZapisz do ") + run.draft()
        + QStringLiteral(" tablicę JSON z DOKŁADNIE ") + n + linesRule
        + QStringLiteral("\nZapisz tylko ten plik. Na koniec wypisz jego ścieżkę.");
}

QString serverInstructions(const Run& run) {
    const auto n = QString::number(run.count);
    return QStringLiteral("Przetłumacz transkrypcję rozmowy na język: ") + run.language
        + QStringLiteral(".\nWejście: tablica JSON z ") + n
        + QStringLiteral(" linijkami (kolejne fragmenty mowy).\nZwróć WYŁĄCZNIE tablicę JSON z "
                         "DOKŁADNIE ")
        + n + linesRule;
}

QByteArray compactJSON(const QStringList& lines) {
    auto array = nlohmann::json::array();
    for (const auto& line : lines)
        array.push_back(line.toStdString());
    return ServerApi::encode(array);
}

// The number of elements when the text is a JSON array of strings only.
std::optional<qsizetype> stringCount(const QByteArray& json) {
    const auto parsed = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!parsed.is_array())
        return std::nullopt;
    for (const auto& element : parsed) {
        if (!element.is_string())
            return std::nullopt;
    }
    return static_cast<qsizetype>(parsed.size());
}

// The end of every run: the key and the run's own files go, observers hear of it, and then a
// problem, if any, is shown.
void finish(AppState& state, const Run& run, const std::optional<QString>& problem) {
    state.processing.translating.remove(run.key);
    removeRunFiles(run);
    emit state.translationsChanged();
    if (problem)
        state.showError(*problem);
}

// The checked translation becomes the output; what went wrong when it cannot be written.
std::optional<QString> keep(const Run& run, const QByteArray& array) {
    if (!FileIO::writeAtomically(run.output(), array))
        return L(QStringLiteral("Nie udało się zapisać: {}"),
            {L(QStringLiteral("nie można zapisać pliku {}"), {run.output()})});
    return std::nullopt;
}

// Claude Code has written the draft, or not: only an array of exactly one string per line
// becomes the translation.
void claudeCodeEnded(AppState& state, const Run& run) {
    const auto written = FileIO::readInItem(run.dir, run.draftName);
    const auto count = written ? stringCount(*written) : std::nullopt;
    std::optional<QString> problem;
    if (!count)
        problem = L(QStringLiteral("Nie udało się przetłumaczyć transkrypcji."));
    else if (*count != run.count)
        problem = mismatch();
    else
        problem = keep(run, *written);
    finish(state, run, problem);
}

void translateWithClaudeCode(AppState& state, const Run& run) {
    const auto command = ClaudeCode::command({claudePrompt(run), ClaudeCode::translateOptions,
        {{QStringLiteral("TWF_DIR"), run.dir}}, run.dir, state.config.claudeModel});
    ClaudeCode::start(
        command, {ClaudeCode::Output::discard}, ClaudeCode::quickTimeLimit(state.config),
        ClaudeCode::Work::translation, ClaudeCode::AtQuit::end,
        [state = QPointer<AppState>(&state), run](const std::expected<QByteArray, QString>& ended) {
            if (!state) {
                removeRunFiles(run);
                return;
            }
            if (!ended)
                finish(*state, run, ended.error());
            else
                claudeCodeEnded(*state, run);
        },
        // Cut off by quitting: no half translation stays.
        [run] { removeRunFiles(run); });
}

// Writes the array cut out of the server's answer when it has one string per line; else what
// went wrong.
std::optional<QString> keepServerAnswer(const Run& run, const AIService::Completion& completion) {
    if (!completion.value)
        return completion.value.error().description();
    const auto array = AIService::extractJSON(*completion.value, true);
    if (!array || stringCount(*array) != run.count)
        return mismatch();
    return keep(run, *array);
}

QCoro::Task<> translateOnServer(QPointer<AppState> state, Run run, QByteArray lines) {
    const QList<AIService::Doc> documents{
        {QStringLiteral("linijki.json"), QString::fromUtf8(lines)}};
    const auto completion = co_await AIService::complete(serverInstructions(run), documents,
        QStringLiteral("Zwróć tablicę JSON z tłumaczeniem."), QStringLiteral("low"));
    if (state)
        finish(*state, run, keepServerAnswer(run, completion));
}

} // namespace

void AppState::translate(
    const SessionItem& target, const QStringList& lines, const QString& language) {
    const auto key = translationKey(target.id, language);
    const auto outputName = QStringLiteral("transcript.") + language + QStringLiteral(".json");
    if (!usesClaude(target.meta) || processing.translating.contains(key) || lines.isEmpty()
        || !Paths::isPathComponent(outputName))
        return;
    // Each run has input and draft files of its own: runs for two languages of one item never
    // share or remove each other's.
    const Run run{key, target.dir, language,
        temporaryName(
            target.dir, QStringLiteral("transcript.lines.") + language + QStringLiteral(".json")),
        temporaryName(target.dir, outputName), outputName, lines.size()};
    const bool claudeCode = AIService::useClaudeCode(config);
    // A new translation replaces the one there is, also when it fails.
    if (claudeCode)
        QFile::remove(run.output());

    processing.translating.insert(key);
    emit translationsChanged();
    const auto linesJSON = compactJSON(lines);
    if (claudeCode) {
        // An input that could not be written shows as an unusable result.
        writeInput(run, linesJSON);
        translateWithClaudeCode(*this, run);
    } else {
        // The server gets the lines in the request itself.
        translateOnServer(this, run, linesJSON);
    }
}

QString AppState::translationKey(const QString& itemId, const QString& language) {
    return itemId + u':' + language;
}
