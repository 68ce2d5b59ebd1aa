#include "processing/ai_service.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include "library/app_config.h"
#include "library/localization.h"
#include "processing/claude_code.h"
#include "processing/server_api.h"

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
    if (status == 429 && message.contains(u"daily_limit"))
        return L(QStringLiteral("Wykorzystano dzienny limit analiz AI. Spróbuj jutro."));
    if (status == 503)
        return L(QStringLiteral("Analiza AI na serwerze jest chwilowo niedostępna."));
    return L(QStringLiteral("Serwer AI: {} {}"), {QString::number(status), message});
}

bool claudeCodeInstalled() {
    for (const auto& path : ClaudeCode::executablePaths()) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return true;
    }
    return false;
}

bool useClaudeCode(const AppConfig& config) {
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
    if (reply.status == 0)
        co_return Completion{std::unexpected(CloudError::transport(reply.transportError))};
    if (reply.status == 200) {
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

std::optional<QByteArray> extractJSON(const QString& answer, bool array) {
    const auto open = answer.indexOf(array ? u'[' : u'{');
    const auto close = answer.lastIndexOf(array ? u']' : u'}');
    if (open < 0 || close < 0 || close <= open)
        return std::nullopt;
    return answer.mid(open, close - open + 1).toUtf8();
}

} // namespace AIService
