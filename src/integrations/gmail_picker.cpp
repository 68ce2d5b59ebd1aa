/*
 * Holds the state of the Gmail picker for one topic: the last results, the ticked ids, the target
 * group, and the busy and importing flags. Each change is announced through changed. Searches go
 * to GmailAPI::search, and pinning goes to AppState::importGmail.
 */
#include "integrations/gmail_picker.h"

#include <algorithm>

#include "appstate/app_state.h"

std::shared_ptr<GmailPicker> GmailPicker::create(AppState& state, const QString& projectId) {
    return std::shared_ptr<GmailPicker>(new GmailPicker(state, projectId));
}

GmailPicker::GmailPicker(AppState& state, const QString& projectId)
    : m_state(state)
    , m_projectId(projectId) {
}

void GmailPicker::begin() {
    // Only an empty result list starts the inbox search, so coming back keeps earlier results.
    if (m_results.isEmpty())
        search(QString());
}

QCoro::Task<> GmailPicker::search(QString query) {
    const auto self = shared_from_this();
    // Each search takes a new number, and a reply whose number is no longer the latest is dropped.
    // For example, A gets 1 and B gets 2; when A ends, 1 != 2, so it returns and busy stays set
    // until B ends.
    const int search = ++m_searches;
    m_busy = true;
    m_error.reset();
    emit changed();
    const auto found = co_await GmailAPI::search(query.isEmpty() ? inboxQuery : query, pageSize);
    if (search != m_searches)
        co_return;
    if (found.value)
        m_results = *found.value;
    else
        m_error = found.value.error().description();
    m_busy = false;
    emit changed();
}

bool GmailPicker::isPinned(const QString& messageId) const {
    return std::ranges::any_of(
        m_state.sessions, [&](const SessionItem& item) { return item.meta.gmailId == messageId; });
}

bool GmailPicker::isTicked(const QString& messageId) const {
    return m_selected.contains(messageId) || isPinned(messageId);
}

void GmailPicker::setTicked(const QString& messageId, bool ticked) {
    // Messages already in the library can be neither ticked nor unticked; isTicked reports them as
    // ticked regardless.
    if (isPinned(messageId))
        return;
    if (ticked)
        m_selected.insert(messageId);
    else
        m_selected.remove(messageId);
    emit changed();
}

QList<GmailPicker::Target> GmailPicker::targets() const {
    const auto project = m_state.project(m_projectId);
    // The topic itself always comes first. A missing project still gives that entry, with a fixed
    // fallback title and no groups.
    QList<Target> options{{std::nullopt, project ? project->name : QStringLiteral("temat")}};
    if (project)
        for (const auto& group : project->groups.value_or(QList<ItemGroup>{}))
            options.append({group.id, m_state.pathName(m_projectId, group.id)});
    return options;
}

void GmailPicker::setGroupId(const std::optional<QString>& groupId) {
    m_groupId = groupId;
    emit changed();
}

QCoro::Task<> GmailPicker::pin() {
    // Does nothing when nothing is ticked or while an import is running.
    if (m_selected.isEmpty() || m_importing)
        co_return;
    const auto self = shared_from_this();
    m_importing = true;
    emit changed();
    QList<GmailMessage> chosen;
    // Only ticked messages still present in the current results are imported, in result order. Ids
    // ticked under an earlier search are left out but stay ticked.
    for (const auto& message : std::as_const(m_results))
        if (m_selected.contains(message.id))
            chosen.append(message);
    co_await m_state.importGmail(chosen, m_projectId, m_groupId);
    m_importing = false;
    emit changed();
    emit pinned();
}
