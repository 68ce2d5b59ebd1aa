#include "appstate/app_state.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroTask>

#include "appstate/readable_copies.h"
#include "library/background_pool.h"
#include "library/iso_date.h"
#include "library/leftover_files.h"

namespace {

// A write or copy still in progress changes its files more often than this (seconds).
constexpr qint64 kLeftoverAge = 60;

// The project an item id names: "<yyyy-MM-dd_HHmmss>_<project id without '_'>", perhaps with
// "-<n>" after it.
std::optional<Project> namedProject(const QString& itemId, const QList<Project>& projects) {
    const auto named = itemId.mid(18);
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(-\d+)")));
    for (const auto& project : projects) {
        const auto inId = QString(project.id).remove(u'_');
        if (named == inId
            || (named.startsWith(inId) && number.match(named.mid(inId.size())).hasMatch()))
            return project;
    }
    return std::nullopt;
}

// A mail whose import was cut off while its headers were read: email.eml without email.json.
bool lacksHeaders(const ItemFolder& folder) {
    return QFileInfo::exists(folder.dir + QStringLiteral("/email.eml"))
        && !QFileInfo::exists(folder.dir + QStringLiteral("/email.json"));
}

// Reads the mail's headers as its import would have, then hands the item to processing.
QCoro::Task<> finishMail(QPointer<AppState> state, ItemFolder folder, bool analyze) {
    const auto email = co_await state->extractEmail(folder.dir);
    if (!state)
        co_return;
    auto meta = SessionMeta::load(folder.dir);
    if (meta && email) {
        meta->email = email;
        meta->title = email->subject;
        if (email->date)
            meta->startedAt = IsoDate::parse(*email->date).value_or(meta->startedAt);
        (void)meta->save(folder.dir);
    }
    state->process(folder, analyze);
}

} // namespace

QFuture<QList<ItemFolder>> AppState::tidyLeftovers() {
    const auto cutoff = QDateTime::currentDateTimeUtc().addSecs(-kLeftoverAge);
    auto work = QtConcurrent::run(
        BackgroundPool::instance(), [cutoff, projects = config.projects, startedAt = m_startedAt] {
            // Copies of recordings handed out by an earlier run that could not remove them.
            ReadableCopies::removeEarlier(startedAt);
            // Folders first: removing their temporary files would make them look new.
            const auto unfinished = Leftovers::unfinishedImports(cutoff);
            QStringList projectIds;
            for (const auto& project : projects)
                projectIds.append(project.id);
            Leftovers::removeTemporaries(cutoff, projectIds);
            QList<ItemFolder> finished;
            for (auto [folder, meta] : unfinished) {
                const auto owner = namedProject(folder.id, projects);
                meta.projectId = owner ? owner->id : kInboxId;
                meta.projectName = owner ? owner->name : QString();
                if (meta.save(folder.dir))
                    finished.append(folder);
            }
            return finished;
        });
    auto* watcher = new QFutureWatcher<QList<ItemFolder>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        const bool analyze = config.autoAnalyze.value_or(true);
        for (const auto& folder : watcher->result()) {
            if (lacksHeaders(folder))
                finishMail(this, folder, analyze);
            else
                process(folder, analyze);
        }
    });
    watcher->setFuture(work);
    return work;
}
