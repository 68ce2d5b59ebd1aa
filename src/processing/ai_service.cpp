/*
 * Chooses the AI backend, runs one completion on the server and renders a session item as a
 * plain-text document for it. complete() posts the instructions, task, effort and documents as one
 * JSON body to the v1/complete endpoint with the stored token, and sorts every outcome into a
 * CloudError kind that description() turns into the text the user sees. describe() joins header
 * lines, the stored analysis and the item's content from the helpers below into a Doc whose
 * content is cut to a grapheme limit. extractJSON() takes the JSON span out of an answer's
 * surrounding prose.
 */
#include "processing/ai_service.h"

#include <QDir>

#include <nlohmann/json.hpp>

#include "library/app_config.h"
#include "library/file_io.h"
#include "library/graphemes.h"
#include "library/localization.h"
#include "library/paths.h"
#include "library/session_item.h"
#include "library/srt_reader.h"
#include "processing/claude_code.h"
#include "processing/server_api.h"

namespace {

// Prefixes each line with "- " and joins them with newlines, so {"a", "b"} gives "- a\n- b" and an
// empty list gives an empty string.
QString bulletList(const QStringList& lines) {
    QStringList bullets;
    for (const auto& line : lines)
        bullets.append(QStringLiteral("- ") + line);
    return bullets.join(u'\n');
}

// The transcript's cues as "[time] text" lines, else the first readable of body.txt and
// text.txt.
QString content(const QDir& dir) {
    // Each parsed cue becomes "[time] text"; a cue without a time gets "[] " in front.
    QStringList lines;
    for (const auto& line :
        parseSRT(
            Paths::resolveInItem(dir.path(), QStringLiteral("transcript.srt")).value_or(QString())))
        lines.append(
            QStringLiteral("[") + line.time.value_or(QString()) + QStringLiteral("] ") + line.text);
    auto text = lines.join(u'\n');
    // Any cue at all makes this non-empty, even one with empty text, so the files below are read
    // only when the transcript yields no cue.
    if (!text.isEmpty())
        return text;
    // body.txt is tried before text.txt, and the first one that reads is returned, so text.txt is
    // read only when body.txt does not read.
    for (const auto* name : {"body.txt", "text.txt"})
        if (const auto read = FileIO::readTextInItem(dir.path(), QString::fromLatin1(name)))
            return *read;
    // Neither file read: the empty result tells describe() to add no content section.
    return {};
}

} // namespace

namespace AIService {

QString CloudError::description() const {
    switch (kind) {
    case Kind::notSignedIn:
        return L(QStringLiteral("Zaloguj się do konta Vessamoor, żeby korzystać z AI."));
    case Kind::transport:
        return message;
    case Kind::http:
        break;
    }
    // Only a 429 whose body mentions daily_limit gets the daily-limit text; any other 429 falls
    // through to the generic form below.
    if (status == 429 && message.contains(u"daily_limit"))
        return L(QStringLiteral("Wykorzystano dzienny limit analiz AI. Spróbuj jutro."));
    if (status == 503)
        return L(QStringLiteral("Analiza AI na serwerze jest chwilowo niedostępna."));
    // Status 500 with body "oops", for example, fills the pattern as "500 oops".
    return L(QStringLiteral("Serwer AI: {} {}"), {QString::number(status), message});
}

bool claudeCodeInstalled() {
    return ClaudeCode::executable().has_value();
}

bool useClaudeCode(const AppConfig& config) {
    // An unset backend counts as "auto", and so does any value other than "claude" or "cloud":
    // both fall through to detecting the executable.
    const auto backend = config.aiBackend.value_or(QStringLiteral("auto"));
    if (backend == u"claude")
        return true;
    if (backend == u"cloud")
        return false;
    return claudeCodeInstalled();
}

QCoro::Task<Completion> complete(
    QString instructions, QList<Doc> documents, QString task, QString effort) {
    const auto token = ServerApi::storedToken();
    // Without a token nothing is sent.
    if (!token)
        co_return Completion{std::unexpected(CloudError::notSignedIn())};

    auto docs = nlohmann::json::array();
    for (const auto& doc : documents)
        docs.push_back({{"name", doc.name.toStdString()}, {"text", doc.text.toStdString()}});
    const nlohmann::json body = {
        {"instructions", instructions.toStdString()},
        {"task", task.toStdString()},
        {"effort", effort.toStdString()},
        {"documents", std::move(docs)},
    };
    const auto request = ServerApi::request(
        ServerApi::endpoint(QStringLiteral("v1/complete")), ServerApi::aiTimeout, token, true);
    const auto reply = co_await ServerApi::send(request, "POST", ServerApi::encode(body));
    // Status 0 means no reply came at all, so the transport error text is kept instead of a body.
    if (reply.status == 0)
        co_return Completion{std::unexpected(CloudError::transport(reply.transportError))};
    if (reply.status == 200) {
        // Parsing without exceptions leaves a discarded value on bad JSON, which fails
        // is_object(), so a 200 with an unreadable body or no string "text" field ends as an http
        // error carrying 200 and that body.
        const auto answer
            = nlohmann::json::parse(reply.body.begin(), reply.body.end(), nullptr, false);
        if (answer.is_object()) {
            const auto text = answer.find("text");
            if (text != answer.end() && text->is_string())
                co_return Completion{QString::fromStdString(text->get<std::string>()).trimmed()};
        }
    }
    co_return Completion{std::unexpected(CloudError::http(reply.status, reply.bodyText()))};
}

Doc describe(const SessionItem& item, int transcriptLimit) {
    const auto title = item.title();
    auto text = QStringLiteral("id: ") + item.id + QStringLiteral("\nrodzaj: ") + item.kindLabel()
        + QStringLiteral("\ndata: ")
        + item.meta.startedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
        + QStringLiteral("\ntytuł: ") + title + u'\n';
    // An empty note is left out like a missing one.
    if (item.meta.userNote && !item.meta.userNote->isEmpty())
        text += QStringLiteral("opis użytkownika: ") + *item.meta.userNote + u'\n';

    if (const auto& result = item.result) {
        if (result->summary)
            text += QStringLiteral("\npodsumowanie: ") + *result->summary + u'\n';
        if (result->keyPoints && !result->keyPoints->isEmpty())
            text += QStringLiteral("najważniejsze:\n") + bulletList(*result->keyPoints) + u'\n';
        if (result->changeRequests && !result->changeRequests->isEmpty()) {
            QStringList lines;
            for (const auto& request : *result->changeRequests) {
                auto line = QStringLiteral("- ") + request.id + u' ' + request.title;
                if (request.what)
                    line += QStringLiteral(" — ") + *request.what;
                // A request counts as done only when its id is in the item's doneCRs, giving lines
                // such as "- CR1 Title — what [otwarte]".
                line += item.doneCRs.contains(request.id) ? QStringLiteral(" [zrobione]")
                                                          : QStringLiteral(" [otwarte]");
                lines.append(line);
            }
            text += QStringLiteral("zadania/zmiany:\n") + lines.join(u'\n') + u'\n';
        }
        if (result->openQuestions && !result->openQuestions->isEmpty())
            text += QStringLiteral("otwarte pytania:\n") + bulletList(*result->openQuestions)
                + u'\n';
    }

    const auto body = content(QDir(item.dir));
    if (!body.isEmpty()) {
        // An empty cut means the body already fits the limit, so the whole body is used and no
        // shortening marker is added.
        const auto cut = Graphemes::cut(body, transcriptLimit);
        text += QStringLiteral("\ntreść:\n") + cut.value_or(body);
        if (cut)
            text += QStringLiteral("\n[…skrócono]");
    }
    // The document's name is "Materiał <id> — <title>", the same title as in the header.
    return {QStringLiteral("Materiał ") + item.id + QStringLiteral(" — ") + title, text};
}

std::optional<QByteArray> extractJSON(const QString& answer, bool array) {
    // Brackets inside JSON strings are not told apart, so "Here: {\"a\":1} done" yields {"a":1},
    // while "} then {" gives no result because the last closing bracket comes before the first
    // opening one.
    const auto open = answer.indexOf(array ? u'[' : u'{');
    const auto close = answer.lastIndexOf(array ? u']' : u'}');
    if (open < 0 || close < 0 || close <= open)
        return std::nullopt;
    return answer.mid(open, close - open + 1).toUtf8();
}

} // namespace AIService
