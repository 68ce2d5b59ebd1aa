/*
 * Turns chosen Gmail messages into e-mail items of a topic, one folder per message, and drops a
 * stored Gmail connection. Each message is fetched raw, written as email.eml, parsed by
 * extractEmail(), recorded in a SessionMeta and handed to process(). The library list is reloaded
 * once, after the loop.
 */
#include "appstate/app_state.h"

#include <algorithm>

#include <QDir>
#include <QSet>

#include "integrations/gmail_api.h"
#include "integrations/keychain.h"
#include "library/file_io.h"
#include "library/iso_date.h"

namespace {

// A linear scan of the loaded sessions by their stored Gmail id.
bool inLibrary(const QList<SessionItem>& sessions, const QString& gmailId) {
    return std::ranges::any_of(
        sessions, [&](const SessionItem& item) { return item.meta.gmailId == gmailId; });
}

} // namespace

QCoro::Task<int> AppState::importGmail(
    QList<GmailMessage> messages, QString projectId, std::optional<QString> groupId) {
    const bool analyze = config.autoAnalyze.value_or(true);
    int created = 0;
    std::optional<QString> lastId;
    // The library is reloaded only at the end: a message chosen twice is made once.
    QSet<QString> importedNow;
    for (const auto& message : messages) {
        // Repeats within this call and messages already in the library are skipped without a
        // fetch.
        if (importedNow.contains(message.id) || inLibrary(sessions, message.id))
            continue;
        const auto raw = co_await GmailAPI::raw(message.id);
        // A failed or empty download skips the message silently: no error is reported and it is
        // not counted.
        if (!raw.value || raw.value->isEmpty())
            continue;

        const auto now = QDateTime::currentDateTime();
        const auto folder = newItemDir(projectId, now);
        // Without its message or its record the folder would be an empty item: it goes.
        if (!FileIO::writeAtomically(folder.dir + QStringLiteral("/email.eml"), *raw.value)) {
            QDir(folder.dir).removeRecursively();
            continue;
        }
        const auto email = co_await extractEmail(folder.dir);

        SessionMeta meta;
        meta.id = folder.id;
        meta.projectId = projectId;
        if (const auto target = project(projectId))
            meta.projectName = target->name;
        meta.kind = QStringLiteral("email");
        // A missing or unparsable Date falls back to the import time.
        meta.startedAt = email && email->date ? IsoDate::parse(*email->date).value_or(now) : now;
        meta.groupId = groupId;
        // The parsed subject wins; otherwise the search hit's subject is used, which may be the
        // fallback title.
        meta.title = email && email->subject ? *email->subject : message.subject;
        meta.email = email;
        meta.gmailId = message.id;
        if (!meta.save(folder.dir)) {
            QDir(folder.dir).removeRecursively();
            continue;
        }
        process(folder, analyze);
        importedNow.insert(message.id);
        ++created;
        lastId = folder.id;
    }
    reloadSessions();
    // Exactly one new item opens it. lastId is set whenever created grows, so it holds a value
    // here.
    if (created == 1)
        setNav(Nav::item(*lastId));
    co_return created;
}

void AppState::disconnectGmail() {
    // The client id and secret stay in the keyring, so a later connect step is pre-filled with
    // them.
    Keychain::remove(GmailAPI::refreshAccount);
    Keychain::remove(GmailAPI::accountLabelAccount);
    GmailAPI::forgetToken();
    integrations.gmailAccount.reset();
    emit accountsChanged();
}
