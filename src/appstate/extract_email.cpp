#include "appstate/app_state.h"

#include <chrono>

#include <QFileInfo>
#include <QProcess>

#include <QCoro/QCoroProcess>

#include "library/file_io.h"
#include "library/json_fields.h"

namespace {

// Reading the headers of one message takes a fraction of a second; a hung interpreter is not
// waited for longer than this.
constexpr std::chrono::seconds kScriptTime{30};

} // namespace

QCoro::Task<std::optional<EmailInfo>> AppState::extractEmail(QString dir) const {
    if (const auto script = m_resources.file(QStringLiteral("pipeline/extract_email.py"))) {
        QProcess python;
        python.setProgram(QStringLiteral("/usr/bin/python3"));
        python.setArguments({QStringLiteral("-I"), *script, dir});
        python.setStandardOutputFile(QProcess::nullDevice());
        python.setStandardErrorFile(QProcess::nullDevice());
        auto run = qCoro(python);
        if (co_await run.start() && !co_await run.waitForFinished(kScriptTime)) {
            python.kill();
            python.waitForFinished();
        }
    }
    const auto bytes = FileIO::readBytes(dir + QStringLiteral("/email.json"));
    if (!bytes)
        co_return std::nullopt;
    co_return Json::decode<EmailInfo, nlohmann::json>(*bytes);
}
