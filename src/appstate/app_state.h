#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "appstate/nav.h"
#include "capture/recording.h"
#include "library/app_config.h"
#include "library/note_result.h"
#include "library/session_item.h"
#include "library/session_meta.h"
#include "library/text_folding.h"
#include "projectstate/project_state.h"
#include "projectstate/state_proposal.h"

class QProcess;
class QTimer;

// The state of one question asked with Ask, per scope key.
struct AskResult {
    QString question;
    std::optional<QString> answer;
    bool running = false;
    bool operator==(const AskResult&) const = default;
};

// A place new material goes to: a project (or the inbox) and optionally a group in it.
struct Place {
    QString projectId;
    std::optional<QString> groupId;
    bool operator==(const Place&) const = default;
};

struct GroupMatch {
    ItemGroup group;
    Project project;
};

struct Todo {
    SessionItem item;
    NoteResult::ChangeRequest cr;
};

struct Crumb {
    QString title;
    Nav nav;
    bool operator==(const Crumb&) const = default;
};

struct NewItemFolder {
    QString id;
    QString dir;
};

// A page named by a favourite key, as the sidebar lists it.
struct FavoriteEntry {
    Nav nav;
    QString title;
    QString icon; // symbol name
    bool operator==(const FavoriteEntry&) const = default;
};

// One search result: the item and the text around the first occurrence of the query.
struct SearchHit {
    SessionItem item;
    QString snippet;
};

// An item's searchable text with its folded form, kept between reloads.
struct SearchEntry {
    QString text;
    FoldedText folded;
};

// The one object that owns everything the interface shows and performs every change to the
// library. It lives on the GUI thread; views read its members, call its methods and listen to
// its coarse signals. Members are public for reading; only AppState's own methods change them.
// Features define their methods in the folder of the subsystem that owns them.
class AppState : public QObject {
    Q_OBJECT

public:
    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    // --- Published state ---
    AppConfig config;
    Nav nav = Nav::home();
    QList<SessionItem> sessions; // not trashed, newest first
    QList<SessionItem> trashedItems; // trashed, newest first
    QHash<QString, AskResult> asks;

    std::optional<QString> figmaAccount;
    QSet<QString> figmaSyncing;
    QHash<QString, QString> figmaMessage;
    std::optional<QString> gmailAccount;
    std::optional<QString> editingProjectId;

    // Recording
    bool isRecording = false;
    double elapsed = 0;
    float level = 0;
    QList<float> levelHistory;
    int levelTick = 0;
    QStringList liveScreens;
    std::optional<QString> systemBackend;
    bool capturingSystemAudio = false;
    std::optional<SessionMeta> session; // the item being recorded
    std::optional<QString> sessionDir;
    QTimer* meterTimer = nullptr;
    int screenCounter = 0;
    // Told every change of isRecording (the application shell shows the mini recorder).
    std::function<void(bool)> onRecordingChanged;

    // Processing
    QTimer* refreshTimer = nullptr;
    QHash<QString, QProcess*> running; // item id → processing child still running
    QSet<QString> translating; // "<item id>:<language code>"
    // The application's resource folder, where "pipeline/process.sh" is looked for: the
    // executable's folder.
    QString resourceFolder;

    std::optional<QString> focusNoteFor;
    std::optional<QString> editingNoteFor;

    // Project state, keyed by project id
    QHash<QString, ProjectState> projectStates;
    QHash<QString, StateProposal> proposals; // pending, waiting for the user's answer
    QSet<QString> stateRunning; // projects whose update run is in progress
    QHash<QString, QString> stateErrors; // error text of a project's last failed run
    QHash<QString, int> stateQueueCounts; // length of each project's queue file
    // Starts the AI update run of a project over the item ids (rebuild: from all its items).
    // While none is set, nothing can run an update, so queues and proposals stay as they are.
    std::function<void(const QString& projectId, const QStringList& itemIds, bool rebuild)>
        stateUpdateRun;

    // Phone link
    std::optional<QString> lastImportedId;
    QString phoneStatus;
    std::optional<QString> phoneLastReceived;

    // Shows a modal error. Set by the application shell; without it the message only goes out
    // through errorShown (tests, batch modes).
    std::function<void(const QString& message, const std::optional<QString>& settingsURL)>
        errorPresenter;

    // --- State object ---
    // Replaces the configuration: written whole when it differs; the interface language is
    // re-applied in every case.
    void setConfig(const AppConfig& newConfig);
    // Changes the configuration in place through `change`, with the same rule.
    void updateConfig(const std::function<void(AppConfig&)>& change);
    // Shows another page; remembers the project it points into as "lastProjectId".
    void setNav(const Nav& newNav);
    void setRecording(bool recording);
    // Rebuilds sessions and trashedItems from the item folders.
    void reloadSessions();
    // The place a page points into; absent for the trash and for unknown groups and items.
    std::optional<Place> target(const Nav& page) const;
    // "Project / Group / Subgroup" of a place.
    QString pathName(const QString& projectId, const std::optional<QString>& groupId) const;
    // Seconds as "m:ss", minutes unlimited.
    static QString format(double seconds);
    void showError(const QString& message, const std::optional<QString>& settingsURL = {});

    // --- Lookups and tree queries ---
    std::optional<Project> project(const QString& projectId) const;
    std::optional<SessionItem> item(const QString& itemId) const;
    std::optional<GroupMatch> group(const QString& groupId) const;
    QList<ItemGroup> childGroups(
        const QString& projectId, const std::optional<QString>& parentId) const;
    QSet<QString> descendantGroupIds(const QString& groupId, const QString& projectId) const;
    QList<SessionItem> items(const QString& projectId, const std::optional<QString>& groupId) const;
    QList<SessionItem> scopeItems(const Nav& page) const;
    QList<Todo> todos(const Nav& page) const;
    QList<ItemGroup> groupPath(
        const std::optional<QString>& groupId, const QString& projectId) const;
    QList<Crumb> breadcrumb(const Nav& page) const;

    // --- AI-mode inheritance (an effective mode is always off or claude) ---
    AIMode aiMode(const QString& projectId) const;
    AIMode aiMode(const QString& projectId, const std::optional<QString>& groupId) const;
    bool usesClaude(const SessionMeta& meta) const;
    AIMode aiModeForNav(const Nav& page) const;
    // The configuration's default: its aiMode, else claude.
    AIMode defaultAIMode() const;
    void setAIMode(AIMode mode, const QString& projectId);
    void setGroupAIMode(const std::optional<AIMode>& mode, const QString& groupId);

    // --- Item edits ---
    // Read-modify-write of the item's session.json; then the matching entry of sessions.
    void updateMeta(const SessionItem& target, const std::function<void(SessionMeta&)>& change);
    void move(
        const SessionItem& target, const QString& projectId, const std::optional<QString>& groupId);
    void setTitle(const QString& title, const SessionItem& target);
    void setAIMode(const std::optional<AIMode>& mode, const SessionItem& target);
    void setUserNote(const QString& note, const SessionItem& target);
    void toggleDone(const QString& changeRequestId, const SessionItem& target);

    // --- Item folders ---
    // A new item folder (with its "screens" subfolder) for material of `projectId` made at
    // `date`; the id gets "-2", "-3", … while a folder of that name exists.
    NewItemFolder newItemDir(const QString& projectId, const QDateTime& date) const;

    // --- Project state: store and update queue ---
    // Reads the states, proposals and queue counts of the configured projects.
    void loadStates();
    // Queues an item of a project for its next state update when the item is handled by Claude.
    void queueStateUpdate(const QString& projectId, const QString& itemId);
    // Hands the project's queue to an update run unless one runs or a proposal waits.
    void runQueuedIfIdle(const QString& projectId);
    // Runs an update over all the project's analysed Claude items, dropping queue and proposal.
    void rebuildState(const QString& projectId);

    // --- Recording control (capture/recording_control.cpp) ---
    // How each recording makes its recorders; tests put stand-ins here.
    Recorders recorders = Recorders::standard();
    // The running recording's audio. A stopped one is handed to its finishing task, which
    // owns it from then on and never touches the fields above.
    std::unique_ptr<Recording> recording;
    void toggleNote(bool here);
    void startNote(bool here);
    void beginRecording(const QString& projectId, const std::optional<QString>& groupId);
    void stopNote();

    // --- AI context file, hand-off to Claude Code, note export ---
    // Writes context.md, the brief for an analysis by Claude, into the item folder; nothing
    // when the item does not use Claude. Never reports failure.
    void writeContext(const QString& dir) const;
    // Opens Claude Code in a terminal inside the project's repository with the item's open
    // change requests; problems go to showError.
    void implement(const SessionItem& target);
    // Copies the item's note.md (and screens/) into the project's notes folder and points
    // output.txt at the copy. Does nothing when there is no note or no such project.
    void exportNote(const QString& dir, const QString& projectId) const;

    // --- Processing runner ---
    // Starts the processing script on an item folder when it has something to do, else writes
    // the folder's final status; a folder whose script runs is left alone.
    void process(const QString& sessionDir, bool analyze);
    // Keeps refreshTimer reloading the items exactly while running has entries.
    void updateRefreshTimer();

    // --- Triage and notifications ---
    // The AI's suggested place for the item, kept only where the AI is on.
    std::optional<Place> suggestion(const SessionItem& target) const;
    // Files a processed inbox item when the suggestion is confident, else tells the user.
    void autoAssignOrNotify(const SessionItem& target);
    void notifySuggestion(const SessionItem& target);
    // Moves the item into a project or group, with the follow-up of filing it from the inbox.
    void assign(
        const SessionItem& target, const QString& projectId, const std::optional<QString>& groupId);
    // A desktop notification titled "Vessamoor".
    void notify(const QString& message, const QString& subtitle);
    // " · zadania: N" for N open change requests, else empty.
    QString resultTeaser(const SessionItem& target) const;

    // --- Search (appstate/search.cpp) ---
    // The items of a page whose text holds the query (two characters or more), ignoring case
    // and diacritics, in page order, each with a snippet around the first occurrence.
    QList<SearchHit> search(const QString& query, const Nav& scope);
    // An item's searchable text: title, note, summary, body, mail sender and the spoken words of
    // its transcript; built once between reloads.
    QString searchText(const SessionItem& target);
    // Drops an item's searchable text after a change made without a reload.
    void forgetSearchText(const QString& itemId);

    // --- Favourites and deep links (appstate/favourites.cpp) ---
    bool isFavorite(const Nav& page) const;
    // Appends the page's key to config.favorites, or removes its first occurrence.
    void toggleFavorite(const Nav& page);
    // The favourites whose page still exists, in stored order.
    QList<FavoriteEntry> favoriteNavs() const;
    // "p:<id>", "g:<id>" or "i:<id>" → that page; nothing for any other key.
    static std::optional<Nav> navFromKey(const QString& key);
    // "vessamoor://temat|grupa|notatka/<id>"; nothing for home, inbox and trash.
    static std::optional<QString> link(const Nav& page);
    // Follows a vessamoor link to its page and brings the window forward; a link of another
    // scheme or without a host does nothing at all.
    void open(const QUrl& url);
    // Asks the application shell to bring the main window forward.
    void activate();

    // --- Statistics and audio export (appstate/statistics.cpp, appstate/item_export.cpp) ---
    // One line about a page: an item's creation and last change, else the number of items,
    // their recorded time and the latest start.
    QString stats(const Nav& page) const;
    // A copy of the item's recording under a readable name in the private cache (a hard link
    // where possible), reused once made; nothing when the item has no usable recording.
    std::optional<QString> exportableAudio(const SessionItem& target) const;
    // Copies the readable copy to `destination`, which replaces what is there only once the
    // copy is complete; a failure goes to showError. The copy runs off the GUI thread.
    QFuture<void> saveAudio(const SessionItem& target, const QString& destination);
    // Shows the item's exported note, else its folder, selected in the file manager.
    void revealInFileManager(const SessionItem& target) const;

signals:
    void configChanged();
    void navChanged();
    void itemsChanged();
    void recordingChanged();
    void levelChanged();
    void asksChanged();
    void accountsChanged();
    void phoneChanged();
    void projectStatesChanged();
    void errorShown(const QString& message, const std::optional<QString>& settingsURL);
    // A finished recording's "audio.m4a" is complete: processing takes the folder over.
    void noteRecorded(const QString& dir, bool analyze);
    // The main window should come forward (a followed link, a later start).
    void activationRequested();

private:
    void registerHotKeys();
    void meterTick();

    QHash<QString, SearchEntry> m_searchCache; // item id → searchable text, until the next reload
};
