#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include "integrations/gmail_api.h"

class AppState;

// What the Gmail picker sheet shows and does for one topic: a search of the mailbox, the ticked
// messages, the target group and their pinning as e-mail items. It is shared with the requests
// it starts, so a reply that comes after the sheet closed lands here and nowhere else. Of
// overlapping searches the one started last wins.
class GmailPicker : public QObject, public std::enable_shared_from_this<GmailPicker> {
    Q_OBJECT
public:
    static constexpr int pageSize = 25;
    // The query of an empty search field.
    static inline const QString inboxQuery = QStringLiteral("in:inbox");

    // One choice of where the pinned messages go: the topic itself (no group), or a group.
    struct Target {
        std::optional<QString> groupId;
        QString title;
        bool operator==(const Target&) const = default;
    };

    static std::shared_ptr<GmailPicker> create(AppState& state, const QString& projectId);

    // The picker comes on screen: the inbox is listed unless there are results already.
    void begin();
    // Searches `query` as typed; an empty one lists the inbox.
    QCoro::Task<> search(QString query);

    // Its item is in the library and not in the trash.
    bool isPinned(const QString& messageId) const;
    // Ticked, or pinned already.
    bool isTicked(const QString& messageId) const;
    void setTicked(const QString& messageId, bool ticked);

    QList<Target> targets() const;
    void setGroupId(const std::optional<QString>& groupId);

    // Makes items of the ticked messages that are listed now; `pinned` follows.
    QCoro::Task<> pin();

    const QString& projectId() const { return m_projectId; }
    const QList<GmailMessage>& results() const { return m_results; }
    const QSet<QString>& selected() const { return m_selected; }
    const std::optional<QString>& groupId() const { return m_groupId; }
    bool busy() const { return m_busy; }
    bool importing() const { return m_importing; }
    const std::optional<QString>& error() const { return m_error; }

signals:
    void changed();
    // The chosen messages are in the library: the sheet closes.
    void pinned();

private:
    GmailPicker(AppState& state, const QString& projectId);

    AppState& m_state;
    QString m_projectId;
    int m_searches = 0;
    QList<GmailMessage> m_results;
    QSet<QString> m_selected;
    std::optional<QString> m_groupId;
    bool m_busy = false;
    bool m_importing = false;
    std::optional<QString> m_error;
};
