// AppState::ask: a free question about one scope of the library, answered by Claude Code over
// the item folders or by the server's completion over the items rendered as documents.
#include "appstate/app_state.h"

#include <algorithm>

#include <QPointer>

#include "library/file_io.h"
#include "library/localization.h"
#include "library/paths.h"
#include "processing/ai_service.h"
#include "processing/claude_code.h"

namespace {

// At most this many items are listed as lines in the prompt.
constexpr qsizetype kPromptItems = 80;
// At most this many items go to the server as documents, so items 61 to 80 of a large scope are
// listed but not attached.
constexpr qsizetype kServerDocuments = 60;
// Characters of content per document, passed to AIService::describe().
constexpr int kTranscriptLimit = 4000;

// The sentence that says where the materials are: folders Claude Code reads, or the documents
// that go with the server's request.
const QString folderMaterials = QStringLiteral("Materiały (foldery).");
const QString documentMaterials
    = QStringLiteral("Materiały są dołączone niżej jako dokumenty (zamiast folderów).");

// An unknown project, group or item id gives an empty label, and the prompt then names an empty
// scope.
QString scopeLabel(const AppState& state, const Nav& scope) {
    switch (scope.kind) {
    case Nav::Kind::project:
        if (const auto found = state.project(scope.id))
            return found->name;
        return {};
    case Nav::Kind::group:
        if (const auto match = state.group(scope.id))
            return state.pathName(match->project.id, match->group.id);
        return {};
    case Nav::Kind::item:
        if (const auto found = state.item(scope.id))
            return found->title();
        return {};
    case Nav::Kind::home:
        return QStringLiteral("wszystkie tematy");
    case Nav::Kind::inbox:
        return L(QStringLiteral("przypięte"));
    case Nav::Kind::trash:
        return QStringLiteral("kosz");
    }
    return {};
}

// The item's folder path ends the line so that Claude Code can open the folder; the date is
// formatted with the UI locale in the fixed yyyy-MM-dd pattern.
QString itemLine(const SessionItem& item) {
    const auto date = UILang::locale().toString(
        item.meta.startedAt.toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("- [") + item.kindLabel() + QStringLiteral("] ") + date
        + QStringLiteral(" „") + item.title() + QStringLiteral("” — ") + item.dir;
}

// Built from its parts, so the materials sentence is chosen here and never by replacing text
// that a title or the question might also hold.
QString prompt(const QString& label, const QStringList& itemLines, const QString& question,
    const QString& materials) {
    return QStringLiteral("Jesteś asystentem w aplikacji Vessamoor — „jednym źródle prawdy” o "
                          "projektach użytkownika (nagrania rozmów, maile, zrzuty ekranu, pliki, "
                          "notatki). Zakres: ")
        + label + QStringLiteral(".\n\n") + materials
        + QStringLiteral(" W każdym: result.json (podsumowanie, zmiany, transkrypcja), "
                         "session.json (metadane), opcjonalnie transcript.srt, body.txt (mail), "
                         "text.txt, files/, screens/*.png:\n")
        + (itemLines.isEmpty() ? QStringLiteral("(brak materiałów)") : itemLines.join(u'\n'))
        + QStringLiteral("\n\nPytanie użytkownika: ") + question
        + QStringLiteral("\n\nOdpowiedz po polsku, konkretnie. Przy faktach podawaj źródło w "
                         "nawiasie (rodzaj, data, tytuł). Jeśli w materiałach nie ma odpowiedzi "
                         "— powiedz to wprost. Nie modyfikuj żadnych plików.");
}

// The result replaces any earlier entry under the same scope key before listeners are told.
void publish(AppState& state, const QString& key, const AskResult& result) {
    state.processing.asks.insert(key, result);
    emit state.asksChanged();
}

void askClaudeCode(
    AppState& state, const QString& key, const QString& question, const QString& text) {
    const auto sessions = Paths::sessions();
    // The sessions folder is both the working directory and TWF_DIR, the one extra folder the
    // read-only ask options allow.
    const auto command = ClaudeCode::command({text, ClaudeCode::askOptions,
        {{QStringLiteral("TWF_DIR"), sessions}}, sessions, state.config.claudeModel});
    ClaudeCode::start(command, {ClaudeCode::Output::collect},
        ClaudeCode::quickTimeLimit(state.config), ClaudeCode::Work::question,
        ClaudeCode::AtQuit::end,
        [state = QPointer<AppState>(&state), key, question](
            const std::expected<QByteArray, QString>& output) {
            // The app state may be gone when the tool finishes; the result is then dropped.
            if (!state)
                return;
            if (!output) {
                // The error text, meaning the tool could not start or its time limit ended it, is
                // shown in place of an answer.
                publish(*state, key, {question, output.error(), false});
                return;
            }
            // Output that does not decode or is blank gets the hint to check that Claude Code is
            // logged in.
            auto answer = FileIO::decodeText(*output).value_or(QString()).trimmed();
            if (answer.isEmpty())
                answer = L(QStringLiteral("Nie udało się uzyskać odpowiedzi (sprawdź, czy Claude "
                                          "Code jest zalogowany)."));
            publish(*state, key, {question, answer, false});
        });
}

// Arguments are taken by value so that the coroutine owns them across its suspension.
QCoro::Task<> askServer(QPointer<AppState> state, QString key, QString question,
    QString instructions, QList<AIService::Doc> documents) {
    const auto completion = co_await AIService::complete(std::move(instructions),
        std::move(documents), QStringLiteral("Odpowiedz na pytanie użytkownika: ") + question,
        QStringLiteral("medium"));
    // Checked after the await, since the state may have been destroyed while the request ran.
    if (!state)
        co_return;
    // A failed completion publishes its user-facing description as the answer text.
    publish(*state, key,
        {question, completion.value ? *completion.value : completion.value.error().description(),
            false});
}

} // namespace

void AppState::ask(const QString& question, const Nav& scope) {
    // A blank question publishes nothing. Because results are keyed by scope, a new question
    // replaces the previous entry for the same scope.
    const auto asked = question.trimmed();
    if (asked.isEmpty())
        return;
    const auto key = askKey(scope);
    // A placeholder with no answer and the last flag true is published at once; both backends
    // later publish the same question with false.
    publish(*this, key, {asked, std::nullopt, true});

    QList<SessionItem> eligible;
    for (const auto& candidate : scopeItems(scope)) {
        // Only items whose metadata passes usesClaude are listed or sent.
        if (usesClaude(candidate.meta))
            eligible.append(candidate);
    }
    QStringList itemLines;
    // Taking min() keeps first() within the list's size and preserves the order from scopeItems().
    for (const auto& item : eligible.first(std::min(kPromptItems, eligible.size())))
        itemLines.append(itemLine(item));
    const auto label = scopeLabel(*this, scope);

    // Claude Code reads the listed folders itself, so only the server path renders documents.
    if (AIService::useClaudeCode(config)) {
        askClaudeCode(*this, key, asked, prompt(label, itemLines, asked, folderMaterials));
        return;
    }
    QList<AIService::Doc> documents;
    for (const auto& item : eligible.first(std::min(kServerDocuments, eligible.size())))
        documents.append(AIService::describe(item, kTranscriptLimit));
    // The task is not awaited: it runs on while ask() returns, and `this` becomes the QPointer
    // that the task checks after its await.
    askServer(
        this, key, asked, prompt(label, itemLines, asked, documentMaterials), std::move(documents));
}

void AppState::clearAsk(const Nav& scope) {
    // The signal is emitted only when an entry was actually removed.
    if (processing.asks.remove(askKey(scope)))
        emit asksChanged();
}

QString AppState::askKey(const Nav& scope) {
    // For example, a project with id p1 gives project("p1"), while home, inbox and trash ignore
    // the id.
    const auto withId = [&](const char* kind) {
        return QString::fromLatin1(kind) + QStringLiteral("(\"") + scope.id + QStringLiteral("\")");
    };
    switch (scope.kind) {
    case Nav::Kind::home:
        return QStringLiteral("home");
    case Nav::Kind::inbox:
        return QStringLiteral("inbox");
    case Nav::Kind::trash:
        return QStringLiteral("trash");
    case Nav::Kind::project:
        return withId("project");
    case Nav::Kind::group:
        return withId("group");
    case Nav::Kind::item:
        return withId("item");
    }
    return {};
}
