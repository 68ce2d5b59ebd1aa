#pragma once

#include <expected>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

struct AppConfig;
struct SessionItem;

// The AI backend: Claude Code on this machine or the product server's completion endpoint.
namespace AIService {

// One document handed to the server.
struct Doc {
    QString name;
    QString text;
    bool operator==(const Doc&) const = default;
};

// Why a server completion gave no answer; description() is what the features show.
struct CloudError {
    enum class Kind {
        http, // the server answered, but not usefully
        notSignedIn, // no token stored; nothing was sent
        transport, // no reply: no network, timeout, refused connection
    };
    Kind kind = Kind::http;
    int status = 0; // http: the status code
    QString message; // http: the reply body as UTF-8 text; transport: the system's description

    static CloudError http(int status, const QString& body) { return {Kind::http, status, body}; }
    static CloudError notSignedIn() { return {Kind::notSignedIn, 0, {}}; }
    static CloudError transport(const QString& what) { return {Kind::transport, 0, what}; }

    QString description() const;
    bool operator==(const CloudError&) const = default;
};

// A task result holds the expected inside a struct: GCC 12 cannot build a
// QCoro::Task<std::expected<…>>.
struct Completion {
    std::expected<QString, CloudError> value;
};

// ClaudeCode::executable() finds the Claude Code executable.
bool claudeCodeInstalled();

// The configuration's backend choice: "claude", "cloud", else whether Claude Code is installed.
bool useClaudeCode(const AppConfig& config);

// One completion on the server: the answer text, trimmed. Waits up to 600 s of silence.
QCoro::Task<Completion> complete(
    QString instructions, QList<Doc> documents, QString task, QString effort);

// The item as a plain-text document: header lines, the analysis, then the transcript (else
// body.txt or text.txt) cut to `transcriptLimit` characters. The headings are fixed Polish
// words of the document format, never translated.
Doc describe(const SessionItem& item, int transcriptLimit);

// The JSON array (`array`) or object embedded in a model's answer: from the first opening
// bracket through the last closing one, as UTF-8; not validated.
std::optional<QByteArray> extractJSON(const QString& answer, bool array);

} // namespace AIService
