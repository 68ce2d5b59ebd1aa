#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "appstate/nav.h"
#include "library/app_config.h"
#include "library/item_folder.h"
#include "library/note_result.h"
#include "library/session_item.h"
#include "library/session_meta.h"
#include "projectstate/project_state.h"
#include "projectstate/state_proposal.h"

class PipelineRunner;
class RecordingController;
class SessionCache;
class StateUpdateRun;
struct GmailMessage;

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

// The item a recording writes into: its folder and the record written when it started.
struct RecordedItem {
    ItemFolder folder;
    SessionMeta meta;
};

// What the interface shows of the recording in progress.
struct RecordingStatus {
    bool isRecording = false;
    double elapsed = 0;
    float level = 0;
    QList<float> levelHistory; // the live waveform
    QStringList liveScreens;
    std::optional<QString> systemBackend;
    bool capturingSystemAudio = false;
    std::optional<RecordedItem> item; // the item being recorded
};

// Work of the AI that the interface follows while it runs.
struct ProcessingStatus {
    QHash<QString, AskResult> asks; // per scope key
    QSet<QString> translating; // "<item id>:<language code>"
};

// What one view asks another to edit or focus.
struct EditRequests {
    std::optional<QString> projectId; // the project whose sheet is open
    std::optional<QString> noteFor; // the item whose note is being edited
    std::optional<QString> focusNoteFor; // the item whose note field takes the focus
};

// The accounts of the connected services and their work in progress.
struct IntegrationStatus {
    std::optional<QString> figmaAccount;
    QSet<QString> figmaSyncing;
    QHash<QString, QString> figmaMessage;
    std::optional<QString> gmailAccount;
};

// The phone link as its settings page shows it.
struct PhoneStatus {
    QString status;
    std::optional<QString> lastReceived;
    std::optional<QString> lastImportedId;
};

// The project states and their updates, keyed by project id.
struct ProjectStates {
    QHash<QString, ProjectState> states;
    QHash<QString, StateProposal> proposals; // pending, waiting for the user's answer
    QSet<QString> running; // projects whose update run is in progress
    QHash<QString, QString> errors; // error text of a project's last failed run
    QHash<QString, int> queueCounts; // length of each project's queue file
};

// The one object that owns everything the interface shows and performs every change to the
// library. It lives on the GUI thread; views read its published members, call its methods and
// listen to its coarse signals. Only AppState's own methods change the published members.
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
    RecordingStatus recording;
    ProcessingStatus processing;
    ProjectStates projectStates;
    IntegrationStatus integrations;
    PhoneStatus phone;
    EditRequests editing;

    // --- State object ---
    // Replaces the configuration: written whole when it differs (a failed write is shown and
    // keeps the new document in memory); the interface language is re-applied in every case.
    void setConfig(const AppConfig& newConfig);
    // Changes the configuration in place through `change`, with the same rule.
    void updateConfig(const std::function<void(AppConfig&)>& change);
    // Shows another page; remembers the project it points into as "lastProjectId".
    void setNav(const Nav& newNav);
    // Sets recording.isRecording; recordingChanged only on a change.
    void setRecording(bool isRecording);
    // Rebuilds sessions and trashedItems from the item folders, reading again only the folders
    // whose files changed since the last reload.
    void reloadSessions();
    // The place a page points into; absent for the trash and for unknown groups and items.
    std::optional<Place> target(const Nav& page) const;
    // "Project / Group / Subgroup" of a place.
    QString pathName(const QString& projectId, const std::optional<QString>& groupId) const;
    // Seconds as "m:ss", minutes unlimited.
    static QString format(double seconds);
    // Tells errorShown; the application shell shows it as a modal message.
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
    // Read-modify-write of the item's session.json, then the matching entry of sessions. A
    // failed read or write is shown and changes nothing.
    void updateMeta(const ItemFolder& target, const std::function<void(SessionMeta&)>& change);
    void move(
        const SessionItem& target, const QString& projectId, const std::optional<QString>& groupId);
    void setTitle(const QString& title, const SessionItem& target);
    void setAIMode(const std::optional<AIMode>& mode, const SessionItem& target);
    void setUserNote(const QString& note, const SessionItem& target);
    void toggleDone(const QString& changeRequestId, const SessionItem& target);

    // --- Item folders ---
    // A new item folder (with its "screens" subfolder) for material of `projectId` made at
    // `date`; the id gets "-2", "-3", … while a folder of that name exists.
    ItemFolder newItemDir(const QString& projectId, const QDateTime& date) const;

    // --- E-mail headers (appstate/extract_email.cpp) ---
    // The header fields of the item folder's "email.eml", read by "pipeline/extract_email.py"
    // into "email.json"; absent when the script cannot run or wrote nothing readable.
    QCoro::Task<std::optional<EmailInfo>> extractEmail(QString dir) const;

    // --- Gmail import and disconnect (integrations/gmail_import.cpp) ---
    // Makes an e-mail item of each chosen message not yet in the library and starts its
    // processing; the number of items made.
    QCoro::Task<int> importGmail(
        QList<GmailMessage> messages, QString projectId, std::optional<QString> groupId);
    // Forgets the refresh token, the account label and the cached access token.
    void disconnectGmail();

    // --- Project state: store and update queue (projectstate/) ---
    // Reads the states, proposals and queue counts of the configured projects.
    void loadStates();
    // Queues an item of a project for its next state update when the item is handled by Claude.
    void queueStateUpdate(const QString& projectId, const QString& itemId);
    // Hands the project's queue to the update run unless one runs or a proposal waits.
    void runQueuedIfIdle(const QString& projectId);
    // Runs an update over all the project's analysed Claude items, dropping queue and proposal.
    void rebuildState(const QString& projectId);
    // Installs the update run that the two above hand their work to.
    void setStateUpdateRun(std::unique_ptr<StateUpdateRun> run);

    // --- Projects and groups (appstate/projects.cpp) ---
    // A new project "Nowy temat", shown with its settings open.
    void addProject();
    // A new project of that name ("Nowy temat" when blank); returns its id. Navigation stays.
    QString createProject(const QString& name);
    // Blank names and unknown ids change nothing.
    void renameProject(const QString& projectId, const QString& newName);
    // A new group at the end of the project's list; absent when the project does not exist.
    std::optional<QString> addGroup(
        const QString& projectId, const std::optional<QString>& parentId, const QString& name);
    void renameGroup(const QString& groupId, const QString& newName);
    // Removes a group; its items and child groups move one level up.
    void dissolveGroup(const QString& groupId);
    // Moves a group with everything below it under `parent` of `toProject` (absent: top
    // level). Refused when the parent is not a group of that project, lies below the group
    // itself, or nothing would change.
    void moveGroup(
        const QString& groupId, const QString& toProject, const std::optional<QString>& parent);
    // The page of a place that exists: the group's, else the project's, the inbox or home.
    Nav placePage(const QString& projectId, const std::optional<QString>& groupId) const;

    // --- Trash (appstate/trash.cpp) ---
    // Hide a project, a group with its subgroups, or an item, with their items, behind a
    // restorable entry of config.trash.
    void trashProject(const QString& projectId);
    void trashGroup(const QString& groupId);
    void trashItem(const SessionItem& target);
    // Puts the entry's project or groups back and its items into their places (or the inbox).
    void restore(const TrashEntry& entry);
    // Moves the entry's item folders to the system trash. Folders that cannot be moved keep
    // the entry, and the user is told.
    void deleteForever(const TrashEntry& entry);
    void emptyTrash();

    // --- Recording control (capture/) ---
    void toggleNote(bool here);
    void startNote(bool here);
    void beginRecording(const QString& projectId, const std::optional<QString>& groupId);
    void stopNote();
    RecordingController& recordingController() { return *m_recorder; }

    // --- AI context file, hand-off to Claude Code, note export (processing/) ---
    // Writes context.md, the brief for an analysis by Claude, into the item folder; nothing
    // when the item does not use Claude. Never reports failure.
    void writeContext(const ItemFolder& target) const;
    // Opens Claude Code in a terminal inside the project's repository with the item's open
    // change requests; problems go to showError.
    void implement(const SessionItem& target);
    // Copies the item's note.md (and screens/) into the project's notes folder and points
    // output.txt at the copy. Does nothing when there is no note or no such project.
    void exportNote(const ItemFolder& target, const QString& projectId) const;

    // --- Processing runner (processing/) ---
    // Starts the processing script on an item folder when it has something to do, else writes
    // the folder's final status; an item whose script runs is left alone.
    void process(const ItemFolder& target, bool analyze);
    PipelineRunner& pipelineRunner() { return *m_pipeline; }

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
    // A finished recording's "audio.m4a" is complete: processing takes the item over.
    void noteRecorded(const ItemFolder& item, bool analyze);

private:
    void registerHotKeys();
    // Shows that a user's change could not be written to `path`.
    void showSaveFailed(const QString& path, const QString& reason = {});
    void showSaveFailed(const FileIO::WriteError& error);
    // The follow-up once an item's script has ended.
    void finishProcessing(const ItemFolder& target, bool analyze);

    std::unique_ptr<RecordingController> m_recorder;
    std::unique_ptr<PipelineRunner> m_pipeline;
    std::unique_ptr<SessionCache> m_sessionCache;
    std::unique_ptr<StateUpdateRun> m_stateUpdateRun;
};
