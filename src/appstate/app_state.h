#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "appstate/nav.h"
#include "appstate/open_requests.h"
#include "appstate/readable_copies.h"
#include "integrations/figma_api.h"
#include "library/app_config.h"
#include "library/item_folder.h"
#include "library/note_result.h"
#include "library/resource_folder.h"
#include "library/session_cache.h"
#include "library/session_item.h"
#include "library/session_meta.h"
#include "library/speakers.h"
#include "library/text_folding.h"
#include "projectstate/activity.h"
#include "projectstate/project_state.h"
#include "projectstate/state_proposal.h"

struct CaptureInfo;
class PipelineRunner;
class QMimeData;
class RecordingController;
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
    // Ids of stopped recordings whose "audio.m4a" is still being made; noteRecorded tells when
    // each is complete.
    QSet<QString> finishing;
};

// Work of the AI that the interface follows while it runs.
struct ProcessingStatus {
    QHash<QString, AskResult> asks; // per scope key
    QSet<QString> translating; // "<item id>:<language code>"
};

// A project's settings sheet as a view asked for it.
struct ProjectSheetRequest {
    QString projectId;
    // Added a moment ago: the sheet names it by typing over "Nowy temat". An existing project's
    // name is kept from a stray key.
    bool justAdded = false;
    // A view of the window the sheet opens over and gives the keyboard back to; none (or gone):
    // the main window.
    QPointer<QObject> over = nullptr;
};

// A place made for an item from its assignment card, for the card that shows the item to select.
struct PlaceChoice {
    QString itemId;
    Place place;
};

// What one view asks another to edit or focus.
struct EditRequests {
    std::optional<ProjectSheetRequest> project; // the project whose sheet is open
    std::optional<QString> noteFor; // the item whose note is being edited
    std::optional<QString> focusNoteFor; // the item whose note field takes the focus
    std::optional<PlaceChoice> placeFor; // the place an item's assignment card selects
};

// The accounts of the connected services and their work in progress.
struct IntegrationStatus {
    std::optional<QString> figmaAccount; // label of the connected account; accountsChanged
    QSet<QString> figmaSyncing; // projects whose fetch runs; figmaChanged
    QHash<QString, QString> figmaMessage; // project id → progress or last result; figmaChanged
    std::optional<QString> gmailAccount;
};

// The phone link as its settings page shows it.
struct PhoneStatus {
    QString status;
    // Wrong pairing codes refused since the code was made or the link started, and the address
    // the last one came from.
    int wrongCodes = 0;
    std::optional<QString> lastWrongCodePeer;
    // So many wrong codes were compared with the code that phones which have not used it yet
    // can no longer pair with it.
    bool codeRefusesNewPhones = false;
    // Codes left unchecked since the code was made or the link started, and the address the
    // last came from. Why it was: its address was paused after wrong codes (until when), had
    // spent the wrong codes allowed for it, or had not used the code yet while such addresses
    // had spent theirs together; or the count it was held to could not be read.
    enum class HeldBack {
        paused,
        addressSpent,
        newAddressesSpent,
        addressUnreadable,
        newAddressesUnreadable
    };
    int heldBackCodes = 0;
    std::optional<QString> lastHeldBackPeer;
    HeldBack lastHeldBack = HeldBack::paused;
    std::optional<QDateTime> heldBackUntil;
    // Counts of wrong codes kept across runs that could not be read, which hold codes back until
    // a new code is made or the user lets the phone pair: the one of addresses that have not used
    // the code, and those of the addresses listed, which have. Or the counts could not be saved;
    // where they are kept.
    bool pairingRecordUnreadable = false;
    QStringList pairedAddressesUnreadable;
    bool pairingRecordUnsaved = false;
    QString pairingRecordLocation;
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

// The items whose recording is being copied for the user; audioExportsChanged.
struct AudioExports {
    QSet<QString> saving; // to a place the user chose ("Pobierz")
    QSet<QString> sharing; // as a readable copy handed to another program ("Udostępnij")
};

// A page named by a favourite key, as the sidebar lists it.
struct FavoriteEntry {
    Nav nav;
    QString title;
    QString icon; // symbol name
    KeptPart titleKept = {}; // what tells a copied item apart in the title
    bool operator==(const FavoriteEntry&) const = default;
};

// What one itemsChanged changed in `sessions` when the list kept its items in their order.
struct ItemsChange {
    QSet<QString> ids; // the items read again, edited or whose status changed
    QList<qsizetype> rows; // the positions in sessions of those that are not trashed
    QList<Place> places; // where those items were and where they are now
    bool moved = false; // one of them changed its place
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
// library. It lives on the GUI thread; views read its published members, call its methods and
// listen to its coarse signals. Only AppState's own methods change the published members.
// Features define their methods in the folder of the subsystem that owns them.
class AppState : public QObject {
    Q_OBJECT

public:
    // How the item folders are read first: at once, or on another thread while the window
    // shows a loading state.
    enum class FirstLoad { now, inBackground };

    explicit AppState(QObject* parent = nullptr);
    explicit AppState(FirstLoad firstLoad, QObject* parent = nullptr);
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
    AudioExports audioExports;
    // Where a config.json that could not be read at start now lies (moved aside, or still in
    // place when it could not be moved); the shell tells the user once.
    std::optional<QString> brokenConfigKept;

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
    // whose files changed since the last reload. While the first load runs in the background,
    // the reload follows it.
    void reloadSessions();
    // The same on another thread; sessions and trashedItems change when it is done. Requests
    // while one runs are folded into one more after it. Processing asks for this as it runs.
    void reloadSessionsInBackground();
    // True until the first load in the background has filled sessions and trashedItems.
    bool isLoading() const { return m_loading; }
    // The place a page points into; absent for the trash and for unknown groups and items.
    std::optional<Place> target(const Nav& page) const;
    // "Project / Group / Subgroup" of a place.
    QString pathName(const QString& projectId, const std::optional<QString>& groupId) const;
    // Seconds as "m:ss" of wholeSeconds, minutes unlimited.
    static QString format(double seconds);
    // The whole seconds a clock shows: truncated, so a length never reads longer than the
    // player's time; 0 for a negative, non-finite or huge value (no time at all).
    static qint64 wholeSeconds(double seconds);
    // Tells errorShown; the application shell shows it as a modal message.
    void showError(const QString& message, const std::optional<QString>& settingsURL = {});

    // --- Changes of the items (appstate/items_change.cpp) ---
    // Counts the changes of sessions that itemsChanged announced.
    quint64 itemsRevision() const { return m_itemsRevision; }
    // What changed since a view followed sessions at `revision`, when that was the change
    // just before and it kept the items in their order; absent when anything may have changed.
    std::optional<ItemsChange> itemsChangeSince(quint64 revision) const;
    // Whether the change touched items that `page` lists, before or after it.
    bool reaches(const ItemsChange& change, const Nav& page) const;
    // Whether scopeItems(page) holds the item.
    bool holds(const Nav& page, const SessionItem& item) const;

    // --- Requests from one view to another (appstate/edit_requests.cpp) ---
    // Asks the main window for the project's settings sheet.
    void editProject(const QString& projectId);
    // Tells the main window that the project's settings sheet is closed.
    void stopEditingProject();
    // Shows the item's page and asks it to open its description editor.
    void editNote(const QString& itemId);
    // Asks the Ask bar or the local search on screen to take the keyboard focus.
    void focusAsk();
    // The item page opened the description editor that editNote asked for.
    void noteEditorOpened();
    // The description field that focusNoteFor named has taken the keyboard focus.
    void noteFieldFocused();
    // Asks the assignment card that shows the item to select the place; when none shows it now,
    // the next one shown takes it.
    void choosePlace(const QString& itemId, const Place& place);
    // The card that placeFor named has selected the place.
    void placeChosen();

    // --- Lookups and tree queries ---
    std::optional<Project> project(const QString& projectId) const;
    // The project's name without copying the project; empty when there is none.
    QString projectName(const QString& projectId) const;
    std::optional<SessionItem> item(const QString& itemId) const;
    // The item of that id while it is the one read from that folder: an action chosen for an
    // item never reaches another folder listed under its id since.
    std::optional<SessionItem> item(const ItemFolder& folder) const;
    std::optional<GroupMatch> group(const QString& groupId) const;
    QList<ItemGroup> childGroups(
        const QString& projectId, const std::optional<QString>& parentId) const;
    QSet<QString> descendantGroupIds(const QString& groupId, const QString& projectId) const;
    // The ids of the topic's groups; none for a topic that is not there.
    QSet<QString> groupIds(const QString& projectId) const;
    // Where an item filed in `groupId` of a topic whose groups are `groupIds` is listed: in that
    // group while the topic has it, else at the topic's top level (its group was lost, say while
    // the topic was in the trash), so that no item is listed nowhere.
    static std::optional<QString> listedGroupId(
        const std::optional<QString>& groupId, const QSet<QString>& groupIds);
    QList<SessionItem> items(const QString& projectId, const std::optional<QString>& groupId) const;
    QList<SessionItem> scopeItems(const Nav& page) const;
    // Calls `visit` with each of scopeItems(page) in order, without copying, until it returns
    // false.
    void visitScope(const Nav& page, const std::function<bool(const SessionItem&)>& visit) const;
    qsizetype scopeCount(const Nav& page) const;
    // For each group of the project, the items in it and below it (scopeCount of its page).
    QHash<QString, qsizetype> groupItemCounts(const QString& projectId) const;
    QList<Todo> todos(const Nav& page) const;
    // Calls `visit` with each of todos(page) in order, as openRequests() holds it: the items
    // are not walked, nor copied.
    void visitTodos(const Nav& page,
        const std::function<void(const SessionItem&, const OpenRequests::Entry&)>& visit) const;
    // The open change requests of sessions: found with each listing, on its thread, and kept
    // in step with every edit of sessions.
    const OpenRequests& openRequests() const { return m_openRequests; }
    // Whether `page` (Home, the inbox, a project or a group) lists the items of a place, the
    // page's groups looked up once; no place for other pages.
    using PlaceTest
        = std::function<bool(const QString& projectId, const std::optional<QString>& groupId)>;
    PlaceTest placeTest(const Nav& page) const;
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
    // Read-modify-write of the item's speakers.json: only the label's name changes (Speakers::
    // rename), so names stored since anyone read the file stay. A file that cannot be read or
    // written is shown and stays as it was; speakersChanged tells the views.
    void setSpeakerName(const ItemFolder& target, const QString& label, const QString& name);

    // --- Item folders ---
    // A new item folder (with its "screens" subfolder) for material of `projectId` made at
    // `date`; the id gets "-2", "-3", … while a folder of that name exists.
    ItemFolder newItemDir(const QString& projectId, const QDateTime& date) const;
    // Takes back a folder of newItemDir that nothing was written into: its "screens" and
    // itself, each only while empty.
    void discardItemDir(const ItemFolder& folder) const;

    // --- Leftovers of an interrupted run (appstate/leftovers.cpp) ---
    // Called once at start. Off the GUI thread, removes this app's temporary files that a crash
    // left in the library and finishes as items the item folders whose import was cut off before
    // session.json (filed in the project their id names, else the inbox; a mail gets the headers
    // its import did not read); folders it left empty go. Only what is older than a minute is
    // touched. The finished items then go to processing. The readable copies of recordings that
    // an earlier run left in the cache go too.
    QFuture<QList<ItemFolder>> tidyLeftovers();

    // --- E-mail headers (appstate/extract_email.cpp) ---
    // The header fields of the item folder's "email.eml", read by "pipeline/extract_email.py"
    // into "email.json"; absent when the script cannot run or wrote nothing readable.
    QCoro::Task<std::optional<EmailInfo>> extractEmail(QString dir) const;

    // --- Import of files (appstate/import.cpp) ---
    // Imports files and folders (local paths) into a project (or "_inbox") and group: every
    // file becomes an item that goes to processing, every folder a group of its contents. True
    // when an item was made, or, given no files, when a folder was given. Files that could not
    // be taken are named in one message. The application quitting cuts an import short: an
    // item whose material has arrived gets its record and is processed at the next start; the
    // item being copied (no part of its copy stays) and those not begun are made at the next
    // start, from where their files lie.
    QCoro::Task<bool> importFiles(
        QStringList paths, QString projectId, std::optional<QString> groupId);
    // At start-up: makes the items that imports cut short by the last quit had still to make,
    // into the places they were going to; files no longer there are named in one message.
    // Only for the one running instance.
    QCoro::Task<> resumeImportsCutShort();
    // Stores the images as screenshots "screens/NNN.png" of the item folder `dir`, numbered
    // after `existing` and never over a stored one; a record per stored image. Blocks while
    // it converts, and may run on any thread. A stop requested through `stop` ends it before
    // the next image.
    static QList<Screenshot> copyScreens(
        const QStringList& images, const QString& dir, int existing, std::stop_token stop = {});
    // Requested as the application quits: long work on files stops at its next step.
    std::stop_token quitting() const { return m_quitting.get_token(); }

    // --- Import of text and clipboard contents (appstate/text_import.cpp) ---
    // A text item of `text`, handed to processing and shown.
    void importText(
        const QString& text, const QString& projectId, const std::optional<QString>& groupId);
    // Imports the clipboard's files, else its image, else its text into the current page's place;
    // a beep when it holds nothing usable.
    void pasteFromClipboard();
    void paste(const QMimeData& contents);

    // --- Drops (appstate/drops.cpp) ---
    // Takes what a drop offers into a place, or onto an item (then into the item's place); reads
    // the data at once and handles it after the drop event has returned. `fromThisProcess`: the
    // drag started in this application. Always true.
    bool handleDrop(const QMimeData& data, bool fromThisProcess, const QString& projectId,
        const std::optional<QString>& groupId, const std::optional<SessionItem>& onto = {});

    // --- Screenshots added to an item (appstate/screens.cpp) ---
    // Adds the images among `files` to the item as screenshots (re-analysing an analysed item);
    // with no image at all, imports the files beside it. False when nothing was taken.
    QCoro::Task<bool> addScreens(QStringList files, SessionItem target);
    // The highest number among the records' "screens/NNN.png" names; 0 without any.
    static int screenCount(const QList<Screenshot>& screens);

    // --- Gmail (integrations/gmail_import.cpp, integrations/gmail_connect.cpp) ---
    // Makes an e-mail item of each chosen message not yet in the library and starts its
    // processing; the number of items made.
    QCoro::Task<int> importGmail(
        QList<GmailMessage> messages, QString projectId, std::optional<QString> groupId);
    // Forgets the refresh token, the account label and the cached access token.
    void disconnectGmail();
    // Signs in with Google in the browser (`openBrowser` takes the consent page) and stores the
    // client, the tokens and the account's address; absent on success, else the text to show.
    QCoro::Task<std::optional<QString>> connectGmail(
        QString clientId, QString clientSecret, std::function<bool(const QUrl&)> openBrowser);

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

    // --- Project state: update run outcomes (projectstate/) ---
    // The project's run has reached the AI: it shows as running, its last error goes.
    void beginStateRun(const QString& projectId);
    // The proposal waits for the user's answer. One that cannot be saved fails the run.
    void completeStateRun(
        const QString& projectId, const QStringList& itemIds, const StateProposal& proposal);
    // Shows the error and puts the run's ids back behind those queued meanwhile.
    void failStateRun(const QString& projectId, const QStringList& itemIds, const QString& message);

    // --- Project state: proposals, commitments, activities (projectstate/) ---
    // Makes the pending proposal's state the project's state; the proposal goes only once the
    // state is written, else the failure is shown and the proposal stays.
    void acceptProposal(const QString& projectId);
    void rejectProposal(const QString& projectId);
    // Clears the error and runs again: a rebuild while the project has no state, else the queue.
    void retryState(const QString& projectId);
    // Ticks the first commitment of that id off, or back on.
    void toggleCommitment(const QString& commitmentId, const QString& projectId);
    // Opens the item a state entry names, when it is loaded.
    void openSource(const ProjectState::Source& source);
    // The background jobs in progress: item processing, state runs, translations, design-file
    // downloads, then answers.
    QList<Activity> activities() const;
    // Loaded items waiting for an analysis.
    int readyCount() const;

    // --- Projects and groups (appstate/projects.cpp) ---
    // A new project "Nowy temat", shown, with its settings open over the window of `over` (the
    // main window when none).
    void addProject(QObject* over = nullptr);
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
    // The trash as its page shows it: the entries of config.trash, then an entry of its own
    // for each trashed item that none of them names (flagged or changed by another program),
    // so that every item in the trash can be restored or deleted for good.
    QList<TrashEntry> trashEntries() const;
    // The items of trashedItems that the entry names: by the names of their folders, else by
    // the ids they are listed under.
    QList<SessionItem> trashedItemsOf(const TrashEntry& entry) const;
    // Puts the entry's project or groups back and its items into their places (or the inbox).
    // With nothing to put back while its items are neither in the trash nor in the library, the
    // entry stays and the user is told why. An entry no longer in the trash is left alone.
    void restore(const TrashEntry& entry);
    // Moves the folders of the entry's trashed items to the system trash, and no other.
    // Folders that cannot be moved keep the entry, and the user is told; so does finding none of
    // its items while a folder in the trash that no entry names may be one of them. An entry no
    // longer in the trash is left alone.
    void deleteForever(const TrashEntry& entry);
    // deleteForever for every entry of trashEntries().
    void emptyTrash();

    // --- Recording control (capture/) ---
    void toggleNote(bool here);
    void startNote(bool here);
    void beginRecording(const QString& projectId, const std::optional<QString>& groupId);
    void stopNote();
    // A track could not be written any further (a full disk): stops as stopNote does, so what
    // was recorded is finished and processed (on a full disk once there is room again), and
    // tells the user.
    void stopAfterFailedWrite();
    // Called as the application quits: stops a running recording and waits, within a bound, for
    // the audio of every stopped one, then starts its processing (the script outlives the
    // application); a recording whose audio takes longer is processed at the next start.
    void finishRecordingsForQuit();
    // At start-up: processes what quitting left unprocessed, and finishes (audio, duration,
    // processing) each note cut off by a crash, telling the user once. Only for the one
    // running instance: another process may be recording into the library.
    void finishInterruptedRecordings();
    RecordingController& recordingController() { return *m_recorder; }

    // --- Window screenshots and pins (capture/window_captures.cpp) ---
    // A numbered screenshot of the window in front into the running recording; a beep without
    // one.
    void captureScreen();
    // A new inbox item of kind "pin" from the window in front and the text copied since the
    // last look.
    void pinFrontWindow();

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
    // Where the processing script, its prompts and helpers are looked for.
    ResourceFolder& resources() { return m_resources; }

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

    // --- Ask and transcript translation (processing/ask.cpp, processing/translation.cpp) ---
    // Asks about the Claude-handled items of a scope; the entry asks[askKey(scope)] shows the
    // question at once and the answer (or what went wrong) when it arrives. A blank question
    // changes nothing.
    void ask(const QString& question, const Nav& scope);
    // Removes the scope's question and answer.
    void clearAsk(const Nav& scope);
    // The scope's key in asks: "home", "inbox", "trash", or e.g. project("id").
    static QString askKey(const Nav& scope);
    // Translates the transcript's lines into "transcript.<language>.json" in the item folder,
    // one string per line; failures go to showError. Nothing happens when the item does not
    // use Claude, there are no lines or the same translation is already running.
    void translate(const SessionItem& target, const QStringList& lines, const QString& language);
    // The translation's key in translating: "<item id>:<language code>".
    static QString translationKey(const QString& itemId, const QString& language);

    // --- Figma (integrations/figma_sync.cpp) ---
    // Checks the token with Figma and stores it with the account's label; absent on success,
    // else the text to show. Nothing is stored on failure.
    QCoro::Task<std::optional<QString>> connectFigma(QString token);
    // Pins the files not yet pinned to the project (first name wins).
    void linkFigmaFiles(const QList<FigmaLink>& links, const QString& projectId);
    void unlinkFigmaFile(const QString& fileKey, const QString& projectId);
    // Starts fetching the frames of the project's pinned files as image items and returns;
    // progress and the outcome go to figmaMessage. Ignored while that project's fetch runs.
    void syncFigma(const QString& projectId);
    // Forgets the token and the account label; pinned files and fetched items stay.
    void disconnectFigma();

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
    // "vessamoor://temat|grupa|notatka/<id>", the id percent-encoded; nothing for home, inbox
    // and trash.
    static std::optional<QString> link(const Nav& page);
    // Follows a vessamoor link to its page and brings the window forward; a link of another
    // scheme or without a host does nothing at all. Links of earlier versions, which held the id
    // unencoded, open too.
    void open(const QUrl& url);
    // Asks the application shell to bring the main window forward.
    void activate();

    // --- Statistics and audio export (appstate/statistics.cpp, appstate/item_export.cpp) ---
    // One line about a page: an item's creation and last change, else the number of items,
    // their recorded time and the latest start.
    QString stats(const Nav& page) const;
    // The item's recording, when its file is there in the item folder (nothing is copied).
    std::optional<QString> recordingFile(const SessionItem& target) const;
    // The name the recording is handed out under: "<title> – <date>.<extension>".
    std::optional<QString> readableAudioName(const SessionItem& target) const;
    // The readable copy exportableAudio made for the item, while neither it nor the recording
    // changed since and its name is still current; absent otherwise.
    std::optional<QString> readyAudioCopy(const SessionItem& target) const;
    // A copy of the item's recording under its readable name in the private cache, for handing
    // to another program: a file of its own, made off the GUI thread while audioExports.sharing
    // holds the item (a request meanwhile gets the same copy), reused while ready. It lives until
    // the application quits or the item is deleted for good; a failure goes to showError.
    // Nothing when the item has no recording file.
    QFuture<std::optional<QString>> exportableAudio(const SessionItem& target);
    // Copies the recording to `destination`, which replaces what is there only once the copy is
    // complete, off the GUI thread while audioExports.saving holds the item; a failure goes to
    // showError. A quit cuts it off, leaving `destination` as it was.
    QFuture<void> saveAudio(const SessionItem& target, const QString& destination);
    // Takes the outcome of writing a file the user chose in a save panel: once it is written, the
    // next save panel opens in its folder; a failure goes to showError and moves nothing. True
    // when it was written.
    bool finishSave(const QString& destination, const FileIO::WriteResult& written);
    // Removes the readable copies of items deleted for good, off the GUI thread; one still being
    // made stops at its next chunk and leaves nothing.
    void removeReadableCopies(const QStringList& itemIds);
    // Shows the item's exported note, else its folder, selected in the file manager.
    void revealInFileManager(const SessionItem& target) const;

signals:
    void configChanged();
    void navChanged();
    void itemsChanged();
    // The first load in the background is done (after its itemsChanged).
    void loadFinished();
    void recordingChanged();
    void levelChanged();
    void asksChanged();
    // translating changed, or a translation file was written or removed.
    void translationsChanged();
    void accountsChanged();
    void phoneChanged();
    void figmaChanged();
    void projectStatesChanged();
    void editingChanged();
    // The item's speakers.json now holds these speakers.
    void speakersChanged(const ItemFolder& item, const Speakers& speakers);
    void audioExportsChanged();
    void askFocusRequested();
    void errorShown(const QString& message, const std::optional<QString>& settingsURL);
    // A finished recording's "audio.m4a" is complete: processing takes the item over.
    void noteRecorded(const ItemFolder& item, bool analyze);
    // The main window should come forward (a followed link, a later start).
    void activationRequested();

private:
    // The project of that id as it stands in the configuration; null when there is none.
    const Project* findProject(const QString& projectId) const;
    // The position in sessions of the item of that id; -1 when there is none.
    qsizetype rowOf(const QString& itemId) const;
    // The position in sessions of the item of that folder; -1 when there is none.
    qsizetype rowOf(const ItemFolder& folder) const;

    void registerHotKeys();
    // A listing of the item folders with the open change requests of its items, both found on
    // the thread that lists.
    struct Listed {
        SessionCache::Listing listing;
        OpenRequests openRequests;
    };
    static Listed list(SessionCache& cache, const QString& root,
        const std::optional<QString>& recordingId, const QSet<QString>& runningIds);
    // Shows the listing numbered `number` (m_listingsStarted when it started).
    void showListing(Listed listed, quint64 number);
    // Trash (appstate/trash.cpp): the entries whose items are all back in the library leave the
    // trash, `trashedBefore` being the trashed items as the listing before showed them.
    void settleTrash(const QList<SessionItem>& trashedBefore);
    // Tells itemsChanged: what changed in place, or anything (absent).
    void announceItems(std::optional<ItemsChange> change);
    // Window screenshots and pins (capture/window_captures.cpp): whether pictures of windows
    // can be had, else the message why not; the completions of a screenshot and of a pin.
    bool windowPicturesAvailable();
    void addLiveScreen(
        const ItemFolder& folder, const QString& path, std::optional<Screenshot> shot, double t);
    void finishPin(const ItemFolder& folder, const std::optional<QString>& text,
        const std::optional<CaptureInfo>& info);
    // Shows that a user's change could not be written to `path`.
    void showSaveFailed(const QString& path, const QString& reason = {});
    void showSaveFailed(const FileIO::WriteError& error);
    // Shows that a change of the stored record at `path` could not be saved because the record
    // could not be read first: gone (its item folder moved away) or unreadable.
    void showRecordUnreadable(const QString& path);
    // The text showSaveFailed shows, for failures reported elsewhere.
    static QString saveFailedText(const FileIO::WriteError& error);
    // The follow-up once an item's script has ended.
    void finishProcessing(const ItemFolder& target, bool analyze);
    // Recording control (capture/): the end of a stopped recording whose audio is complete:
    // writes its duration and hands it to processing, or, when a full disk keeps it from being
    // finished, leaves it waiting for room (telling the user unless `told`).
    void stopRecording(bool told);
    void finishRecorded(const ItemFolder& folder, double seconds, bool told,
        const std::optional<SessionMeta>& started);
    // Finishes the recording once its disk has room; `started` is its record should the file
    // never have come to be.
    void awaitRoom(const ItemFolder& folder, const std::optional<SessionMeta>& started);

    // As the state goes: cuts off the copies of imports in progress. An item whose material
    // has arrived gets its record; the folder of one still being copied goes, and the items
    // not made are left for the next start.
    void endImportsForQuit();
    // Item folders made as the application quit (a recording's audio, an import's copy): they
    // are processed at the next start.
    static void processAtNextStart(const QStringList& dirs);

    // Imports, drops and pastes (appstate/): one level of an import, with the files not taken.
    struct ImportOutcome {
        bool imported = false;
        QStringList failed; // file names
    };
    QCoro::Task<ImportOutcome> importBatch(
        QStringList paths, QString projectId, std::optional<QString> groupId);
    // One message naming the files an import could not take; none when it took them all.
    void reportFailedImports(const QStringList& fileNames);
    QCoro::Task<QList<Screenshot>> copyScreensInBackground(
        QStringList images, QString dir, int existing);
    QCoro::Task<> importPastedImage(QByteArray png, Place place);
    // What a drop offered, copied out while the drop event lasts.
    struct DropPayload {
        struct Copy {
            QString name;
            QByteArray bytes;
        };
        QString types; // the offered formats, joined with ","
        QStringList files; // local paths
        QList<Copy> copies; // data that exists only during the drop, stored as files later
        QStringList texts;
        QStringList itemIds; // items of this process to move
    };
    DropPayload readDrop(const QMimeData& data, bool fromThisProcess) const;
    QCoro::Task<> finishDrop(DropPayload payload, Place place, std::optional<QString> ontoId);

    std::unique_ptr<RecordingController> m_recorder;
    std::unique_ptr<PipelineRunner> m_pipeline;
    std::unique_ptr<SessionCache> m_sessionCache;
    std::unique_ptr<StateUpdateRun> m_stateUpdateRun;
    ResourceFolder m_resources;
    QCoro::Task<> runFigmaSync(QString projectId, QList<FigmaLink> files, QString token);
    // The number of the file's frames written as items.
    QCoro::Task<FigmaResult<int>> syncFigmaFile(QString fileKey, QString projectId, QString token);
    void setFigmaMessage(const QString& projectId, const QString& message);

    // An import in progress: the files of each item it has still to make (a folder's: the
    // folder), each with the place it goes to; the first is the one being made, and for that
    // one its folder, the step running for it (a copy, or storing screenshots) and its record
    // once that step has ended.
    struct ImportPiece {
        QStringList files;
        Place place;
    };
    struct ImportInProgress {
        QList<ImportPiece> toMake;
        std::optional<ItemFolder> making;
        QFuture<void> step;
        std::function<std::optional<SessionMeta>()> record;
    };
    QList<std::shared_ptr<ImportInProgress>> m_importsInProgress;
    // What imports had still to make as the application quit, kept for the next start.
    static QList<ImportPiece> takeImportsCutShort();
    static void leaveImportsForNextStart(const QList<ImportPiece>& pieces);
    QString m_lastProjectId; // as last stored by setNav
    QHash<QString, SearchEntry> m_searchCache; // item id → searchable text, while it is unchanged
    // Audio export (appstate/item_export.cpp): the readable copies made by this run, by item id,
    // and those being made, each with what asked for it and the stop that cuts it off; the
    // number of saves running per item; the saves and removals of copies running, which a quit
    // lets end. The stop a quit requests of imports, saves and other long work on files.
    struct CopyInFlight {
        QFuture<ReadableCopies::Made> job;
        QFuture<std::optional<QString>> handedOut;
        std::stop_source stop;
    };
    QHash<QString, ReadableCopies::Copy> m_readableCopies;
    QHash<QString, CopyInFlight> m_copiesInFlight;
    QHash<QString, int> m_savesRunning;
    QList<QFuture<void>> m_exportJobs;
    std::stop_source m_quitting;
    void setAudioExport(QSet<QString>& set, const QString& itemId, bool running);
    void keepUntilQuit(const QFuture<void>& job);
    // As the state goes: cuts off the copies and saves running and removes every copy of this
    // run, all done before it returns.
    void endAudioExportsForQuit();
    // When this state began: copies older than that were left by an earlier run.
    const QDateTime m_startedAt = QDateTime::currentDateTimeUtc();
    std::optional<QString> recordingId() const; // the item being recorded, if any

    QThreadPool m_listingThread;
    QFuture<Listed> m_listing; // the last listing started in the background
    quint64 m_listingsStarted = 0; // a background listing is shown only if none started since
    bool m_loading = false; // until the first load's listing is shown
    bool m_listAgain = false; // a reload was asked for while a background listing ran
    quint64 m_listingShown = 0; // the number of the listing shown last
    QHash<QString, qsizetype> m_sessionRows; // item id → position in sessions
    OpenRequests m_openRequests; // of sessions
    quint64 m_itemsRevision = 0;
    std::optional<ItemsChange> m_itemsChange; // of the revision m_itemsRevision
};
