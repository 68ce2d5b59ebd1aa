// AppState::translate: a transcript translated line for line, either by Claude Code, which
// writes the output file itself, or by the server's completion, whose answer is checked and
// written here.
#include "appstate/app_state.h"

#include <QFile>
#include <QPointer>

#include <nlohmann/json.hpp>

#include "library/file_io.h"
#include "library/localization.h"
#include "library/paths.h"
#include "processing/ai_service.h"
#include "processing/claude_code.h"
#include "processing/server_api.h"

namespace {

// One translation in progress: where it reads and writes, and how many lines it must give.
struct Run {
    QString key;
    QString dir; // the item folder
    QString language;
    QString inputName; // the lines to translate, beside the transcript
    QString outputName; // "transcript.<language>.json"
    qsizetype count = 0;

    QString input() const { return dir + u'/' + inputName; }
    QString output() const { return dir + u'/' + outputName; }
};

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
        + QStringLiteral(" linijkami (kolejne fragmenty mowy).\nZapisz do ") + run.output()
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

// The end of every run: the key and the input file go, observers hear of it, and then a
// problem, if any, is shown.
void finish(AppState& state, const Run& run, const std::optional<QString>& problem) {
    state.processing.translating.remove(run.key);
    QFile::remove(run.input());
    emit state.translationsChanged();
    if (problem)
        state.showError(*problem);
}

// Claude Code has written the output file, or not: only an array of exactly one string per
// line stays.
void claudeCodeEnded(AppState& state, const Run& run) {
    const auto written = FileIO::readInItem(run.dir, run.outputName);
    const auto count = written ? stringCount(*written) : std::nullopt;
    std::optional<QString> problem;
    if (!count)
        problem = L(QStringLiteral("Nie udało się przetłumaczyć transkrypcji."));
    else if (*count != run.count)
        problem = mismatch();
    if (problem)
        QFile::remove(run.output());
    finish(state, run, problem);
}

void translateWithClaudeCode(AppState& state, const Run& run) {
    const auto command = ClaudeCode::command({claudePrompt(run), ClaudeCode::translateOptions,
        {{QStringLiteral("TWF_DIR"), run.dir}}, run.dir, state.config.claudeModel});
    ClaudeCode::start(command, {ClaudeCode::Output::discard},
        ClaudeCode::quickTimeLimit(state.config), ClaudeCode::Work::translation,
        ClaudeCode::AtQuit::end,
        [state = QPointer<AppState>(&state), run](const std::expected<QByteArray, QString>& ended) {
            if (!state)
                return;
            if (!ended)
                finish(*state, run, ended.error());
            else
                claudeCodeEnded(*state, run);
        });
}

// Writes the array cut out of the server's answer when it has one string per line; else what
// went wrong.
std::optional<QString> keepServerAnswer(const Run& run, const AIService::Completion& completion) {
    if (!completion.value)
        return completion.value.error().description();
    const auto array = AIService::extractJSON(*completion.value, true);
    if (!array || stringCount(*array) != run.count)
        return mismatch();
    if (!FileIO::writeAtomically(run.output(), *array))
        return L(QStringLiteral("Nie udało się zapisać: {}"),
            {L(QStringLiteral("nie można zapisać pliku {}"), {run.output()})});
    return std::nullopt;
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
    // Each language reads its own input file: runs for two languages of one item never share
    // or remove each other's.
    const Run run{key, target.dir, language,
        QStringLiteral("transcript.lines.") + language + QStringLiteral(".json"), outputName,
        lines.size()};
    const bool claudeCode = AIService::useClaudeCode(config);
    // Claude Code's result is read back from the output file: one left by an earlier run must
    // never pass for this run's.
    if (claudeCode)
        QFile::remove(run.output());

    processing.translating.insert(key);
    emit translationsChanged();
    const auto linesJSON = compactJSON(lines);
    // An input that could not be written shows as an unusable result of Claude Code; the
    // server gets the lines in the request itself.
    (void)FileIO::writeAtomically(run.input(), linesJSON);

    if (claudeCode)
        translateWithClaudeCode(*this, run);
    else
        translateOnServer(this, run, linesJSON);
}

QString AppState::translationKey(const QString& itemId, const QString& language) {
    return itemId + u':' + language;
}
