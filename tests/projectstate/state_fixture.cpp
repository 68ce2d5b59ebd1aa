/*
 * Helpers for project-state tests. They write items, state files and the next answer of a scripted
 * update command under the test home, and recordRuns replaces an AppState's update run with one
 * that only appends each start call to a list the test keeps.
 */
#include "state_fixture.h"

#include <QFile>
#include <QFileInfo>

#include "appstate/app_state.h"
#include "projectstate/state_store.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

namespace {

class RecordedRuns : public StateUpdateRun {
public:
    // The list is shared with the caller of recordRuns, so the test can still read it after this
    // object is handed to AppState.
    explicit RecordedRuns(std::shared_ptr<QList<StateFixture::Run>> runs)
        : m_runs(std::move(runs)) { }
    void start(const QString& id, const QStringList& ids, bool rebuild) override {
        m_runs->append({id, ids, rebuild});
    }

private:
    std::shared_ptr<QList<StateFixture::Run>> m_runs;
};

} // namespace

namespace StateFixture {

// The script takes the first path ending in .proposal.tmp.json from $prompt and copies the home's
// claude-proposal file there if that file exists. It then exits with the number in claude-exit, or
// with 0 when that file cannot be read.
const QByteArray writesProposal = R"sh(
out_file=$(printf '%s' "$prompt" | grep -o '/[^ ]*\.proposal\.tmp\.json' | head -n 1)
echo "writing $out_file"
[ -f "$HOME/claude-proposal" ] && cp "$HOME/claude-proposal" "$out_file"
exit "$(cat "$HOME/claude-exit" 2>/dev/null || echo 0)"
)sh";

void answerProposal(const QByteArray& proposal, int exitCode) {
    // The old proposal is removed first, so an empty proposal leaves nothing over from an earlier
    // answer.
    QFile::remove(TestHome::path() + QStringLiteral("/claude-proposal"));
    if (!proposal.isEmpty())
        TestHome::writeFile(QStringLiteral("claude-proposal"), proposal);
    TestHome::writeFile(QStringLiteral("claude-exit"), QByteArray::number(exitCode));
}

QDateTime at(int hour) {
    return QDateTime(QDate(2024, 3, 2), QTime(hour, 0), Qt::UTC);
}

QByteArray stateFile(const QString& name) {
    return TestHome::readFile(QStringLiteral("Vessamoor/state/") + name);
}

void writeStateFile(const QString& name, const QByteArray& bytes) {
    TestHome::writeFile(QStringLiteral("Vessamoor/state/") + name, bytes);
}

bool stateFileExists(const QString& name) {
    return QFileInfo::exists(StateStore::folder() + u'/' + name);
}

void writeDoneItem(const QString& id, const QString& projectId, const QDateTime& startedAt,
    std::optional<AIMode> ownMode, bool emptyResult) {
    LibraryFixture::writeItem(
        id, projectId, std::nullopt, startedAt, [&](SessionMeta& meta) { meta.aiMode = ownMode; });
    LibraryFixture::writeStatus(id, "done\n");
    // An empty result marks an item that a rebuild leaves out.
    if (emptyResult)
        TestHome::writeFile(
            QStringLiteral("Vessamoor/sessions/%1/result.json").arg(id), R"({"isEmpty":true})");
}

std::shared_ptr<QList<Run>> recordRuns(AppState& state) {
    auto runs = std::make_shared<QList<Run>>();
    state.setStateUpdateRun(std::make_unique<RecordedRuns>(runs));
    return runs;
}

} // namespace StateFixture
