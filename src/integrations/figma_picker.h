#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include "integrations/figma_api.h"
#include "library/app_config.h"

class AppState;

// What the Figma picker sheet shows and does for one topic: a pasted link resolved into a
// file, a folder's files or a team's folders, and the ticked files pinned to the topic. It is
// shared with the lookups it starts, so a reply that comes after the sheet closed lands here
// and nowhere else. Of overlapping lookups the one started last wins.
class FigmaPicker : public QObject, public std::enable_shared_from_this<FigmaPicker> {
    Q_OBJECT
public:
    static std::shared_ptr<FigmaPicker> create(AppState& state, const QString& projectId);

    // The picker comes on screen: the topic's pinned files start ticked.
    void begin();
    // Looks up what a pasted link points to.
    QCoro::Task<> resolve(QString link);
    // Lists a Figma project folder's files; the topic's pinned ones are ticked.
    QCoro::Task<> openFolder(QString folderId);

    void setTicked(const QString& key, bool ticked);
    // Ticks every listed file, or unticks all once every one is ticked.
    void toggleAll();
    // Every listed file is ticked.
    bool allTicked() const;
    // Pins the ticked files that are listed and fetches the topic's screens.
    void pinAndFetch();

    const QString& projectId() const { return m_projectId; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& folderName() const { return m_folderName; }
    const QList<FigmaLink>& files() const { return m_files; }
    const QSet<QString>& selected() const { return m_selected; }
    const std::optional<QString>& teamName() const { return m_teamName; }
    const QList<FigmaAPI::Folder>& folders() const { return m_folders; }

signals:
    void changed();

private:
    FigmaPicker(AppState& state, const QString& projectId);

    QSet<QString> pinnedKeys() const;
    std::optional<QString> token();
    // Starts a lookup: busy, no error; returns its number.
    int startLookup();
    // Whether the lookup with that number is still the latest; when it is, it ends here.
    bool finishLookup(int lookup);
    void listFiles(const QString& folderName, const QList<FigmaLink>& files);
    // The folder's files, as the lookup with that number; the topic's pinned ones are ticked.
    QCoro::Task<> listFolder(QString folderId, QString token, int lookup);

    AppState& m_state;
    QString m_projectId;
    int m_lookups = 0;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_folderName;
    QList<FigmaLink> m_files;
    QSet<QString> m_selected;
    std::optional<QString> m_teamName;
    QList<FigmaAPI::Folder> m_folders;
};
