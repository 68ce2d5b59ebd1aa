/*
 * Shows the Figma picker in a dialog. A pasted link goes to a shared FigmaPicker, its folders,
 * files and ticks are mirrored into two lists, and the main button pins the ticked files and
 * starts their fetch. FigmaPickerFace keeps no picker state of its own: every signal of the picker
 * or the application state runs refresh, which rewrites the labels and buttons and lets the two
 * fill methods rebuild a list only when its content differs. User actions go back to the picker
 * and come back through its changed signal. FigmaPickerSheet owns the picker and gives the same
 * one to every face it builds, so a rebuilt face keeps the lookup and the ticks.
 */
#include "integrations/views/figma_picker_sheet.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "integrations/figma_picker.h"
#include "integrations/views/figma_token_entry.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/icons.h"
#include "look/link_button.h"
#include "look/one_line.h"
#include "look/plain_text.h"
#include "look/text_field.h"
#include "look/theme.h"

namespace {

// Fixed width of the sheet; the two heights below are the points past which the folder and file
// lists scroll instead of growing.
constexpr int kWidth = 560;
constexpr int kFolderListHeight = 220;
constexpr int kFileListHeight = 260;

// Builds a borderless, transparent list with no selection, whose rows only highlight on hover. The
// spacing is halved because it applies around each item, so passing 4 leaves about 4 pixels
// between neighbouring rows.
QListWidget* listOf(int maximumHeight, int spacing) {
    auto* list = new QListWidget;
    list->setFont(Theme::text(13));
    list->setFrameShape(QFrame::NoFrame);
    list->setSpacing(spacing / 2);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMaximumHeight(maximumHeight);
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; color: %1; }"
                                       " QListWidget::item { padding: 6px; border-radius: 6px; }"
                                       " QListWidget::item:hover { background: %2; }")
                            .arg(Theme::ink().name(), Theme::hover().name(QColor::HexArgb)));
    return list;
}

// As tall as its rows, up to its maximum; it scrolls beyond.
void fitHeight(QListWidget* list, int maximumHeight) {
    // Adds each row's hint plus the spacing on both its sides, then twice the frame width. Three
    // 30-pixel rows with spacing 1 give 3 × 32 = 96, which is under the folder cap of 220, so the
    // list is fixed at that height.
    int rows = 0;
    for (int i = 0; i < list->count(); ++i)
        rows += list->sizeHintForRow(i) + 2 * list->spacing();
    list->setFixedHeight(std::min(rows + 2 * list->frameWidth(), maximumHeight));
}

// Caption above a list; refresh sets its text each time.
QLabel* captionLabel() {
    return plainLabel({}, Theme::text(13, Theme::Weight::semibold), Theme::ink());
}

} // namespace

// Builds the rows top to bottom: title with account, hint, link field with lookup button, error
// line, folders block, files block, then cancel and main buttons. It ends with refresh so the
// first frame already matches the picker.
FigmaPickerFace::FigmaPickerFace(AppState& state, std::shared_ptr<FigmaPicker> picker,
    std::function<void()> close, QWidget* parent)
    : DialogSheet(kWidth, parent)
    , m_state(state)
    , m_picker(std::move(picker))
    , m_close(std::move(close)) {
    auto* titleRow = new QHBoxLayout;
    m_title = titleLabel({});
    m_title->setWordWrap(false);
    titleRow->addWidget(m_title, 1);
    m_account = plainLabel({}, Theme::text(12), Theme::inkSoft());
    titleRow->addWidget(m_account);
    column()->addLayout(titleRow);
    column()->addWidget(
        hintLabel(L(QStringLiteral("Wklej link do folderu (projektu) w Figmie — wybierzesz pliki "
                                   "z listy. Może być też link do teamu albo do pojedynczego "
                                   "pliku."))));

    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(8);
    m_link = roundedTextField(QStringLiteral("https://www.figma.com/files/…/project/…"));
    // Each edit refreshes, so the lookup button is enabled only while the field holds text.
    connect(m_link, &QLineEdit::textChanged, this, &FigmaPickerFace::refresh);
    linkRow->addWidget(m_link, 1);
    // Hands the field's text to the picker as it stands. While the picker is busy, refresh
    // disables this button and shows an ellipsis as its title.
    m_lookup = new GhostButton(L(QStringLiteral("Dalej")), QString(), false,
        [this] { m_picker->resolve(m_link->text()); });
    linkRow->addWidget(m_lookup);
    column()->addLayout(linkRow);

    m_error = errorLine();
    column()->addWidget(m_error);

    m_foldersBlock = new QWidget;
    auto* foldersColumn = new QVBoxLayout(m_foldersBlock);
    foldersColumn->setContentsMargins(0, 0, 0, 0);
    foldersColumn->setSpacing(6);
    m_foldersCaption = captionLabel();
    foldersColumn->addWidget(m_foldersCaption);
    // Folders are opened by a click rather than ticked. The folder id is kept in the row's
    // UserRole data and is passed to openFolder.
    m_folders = listOf(kFolderListHeight, 2);
    m_folders->setCursor(Qt::PointingHandCursor);
    // Folder rows stay clickable while a lookup runs: the later lookup wins.
    connect(m_folders, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* row) { m_picker->openFolder(row->data(Qt::UserRole).toString()); });
    foldersColumn->addWidget(m_folders);
    column()->addWidget(m_foldersBlock);

    m_filesBlock = new QWidget;
    auto* filesColumn = new QVBoxLayout(m_filesBlock);
    filesColumn->setContentsMargins(0, 0, 0, 0);
    filesColumn->setSpacing(6);
    auto* captionRow = new QHBoxLayout;
    m_filesCaption = captionLabel();
    captionRow->addWidget(m_filesCaption, 1);
    // Its title, tick all or untick all, follows allTicked on each refresh.
    m_toggleAll = new LinkButton(QString(), [this] { m_picker->toggleAll(); });
    captionRow->addWidget(m_toggleAll);
    filesColumn->addLayout(captionRow);
    m_files = listOf(kFileListHeight, 4);
    // Fires when the user toggles a row's check box. fillFiles blocks this signal while it sets
    // check states itself.
    connect(m_files, &QListWidget::itemChanged, this, &FigmaPickerFace::fileToggled);
    filesColumn->addWidget(m_files);
    column()->addWidget(m_filesBlock);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    m_cancel = new GhostButton(L(QStringLiteral("Anuluj")), QString(), false, m_close);
    buttons->addWidget(m_cancel);
    // Created without a title. refresh writes the title with the count of selected files and
    // enables the button only when that count is above zero.
    m_main = new GhostButton(QString(), QString(), true, [this] {
        // Closed first: the fetch runs on and reports on the topic's page.
        const auto picker = m_picker;
        const auto close = m_close;
        // Nothing of this face is touched after this call, because close() may take the face down;
        // that is why picker and close were copied into locals. The local shared pointer keeps the
        // picker alive for pinAndFetch.
        close();
        picker->pinAndFetch();
    });
    buttons->addWidget(m_main);
    column()->addLayout(buttons);
    bindKeys(m_cancel, m_main);
    setFocusProxy(m_link);

    // Three sources trigger refresh: the picker's own changes, configuration changes such as the
    // project's name, and account changes shown in the account label.
    connect(m_picker.get(), &FigmaPicker::changed, this, &FigmaPickerFace::refresh);
    connect(&m_state, &AppState::configChanged, this, &FigmaPickerFace::refresh);
    connect(&m_state, &AppState::accountsChanged, this, &FigmaPickerFace::refresh);
    refresh();
}

void FigmaPickerFace::refresh() {
    const auto project = m_state.project(m_picker->projectId());
    m_title->setText(
        QStringLiteral("Figma → ") + OneLine::flattened(project ? project->name : QString()));
    m_account->setText(m_state.integrations.figmaAccount.value_or(QString()));

    const bool busy = m_picker->busy();
    m_lookup->setTitle(busy ? QStringLiteral("…") : L(QStringLiteral("Dalej")));
    m_lookup->setEnabled(!busy && !m_link->text().isEmpty());
    m_error->setText(m_picker->error().value_or(QString()));
    m_error->setVisible(m_picker->error().has_value());

    // Each block is hidden while its list is empty, so a fresh picker shows only the link row. The
    // captions fall back to generic words when the picker has no team or folder name.
    m_foldersBlock->setVisible(!m_picker->folders().isEmpty());
    m_foldersCaption->setText(L(
        QStringLiteral("Foldery w „{}”"), {m_picker->teamName().value_or(QStringLiteral("team"))}));
    fillFolders();

    m_filesBlock->setVisible(!m_picker->files().isEmpty());
    m_filesCaption->setText(L(QStringLiteral("Pliki w „{}”"),
        {m_picker->folderName().value_or(QStringLiteral("folder"))}));
    m_toggleAll->setTitle(m_picker->allTicked() ? L(QStringLiteral("Odznacz wszystkie"))
                                                : L(QStringLiteral("Zaznacz wszystkie")));
    fillFiles();

    // Example: with 3 files ticked, the main button's placeholder receives "(3)"; with none it
    // receives an empty string and the button is disabled.
    const auto count = m_picker->selected().size();
    m_main->setTitle(L(QStringLiteral("Połącz i pobierz ekrany {}"),
        {count > 0 ? QStringLiteral("(%1)").arg(count) : QString()}));
    m_main->setEnabled(count > 0);
    // Lets the sheet resize as blocks appear or hide and as lists change height.
    adjustSize();
}

void FigmaPickerFace::fillFolders() {
    const auto& folders = m_picker->folders();
    // Compares id and name row by row. An unchanged folder list is left as it is, including its
    // scroll position; this is the common case when refresh runs for a keystroke in the link
    // field.
    bool same = m_folders->count() == folders.size();
    for (int i = 0; same && i < folders.size(); ++i)
        same = m_folders->item(i)->data(Qt::UserRole).toString() == folders[i].id
            && m_folders->item(i)->text() == folders[i].name;
    if (same)
        return;
    m_folders->clear();
    const auto icon = Icons::icon(QStringLiteral("folder"), Theme::inkSoft());
    for (const auto& folder : folders) {
        auto* row = new QListWidgetItem(icon, folder.name, m_folders);
        row->setData(Qt::UserRole, folder.id);
    }
    // Height is fitted only after a rebuild, since only then can the rows have changed.
    fitHeight(m_folders, kFolderListHeight);
}

void FigmaPickerFace::fillFiles() {
    // Blocks itemChanged for the whole method. Otherwise setCheckState below would call
    // fileToggled, which writes back to the picker and triggers another refresh.
    const QSignalBlocker quiet(m_files);
    const auto& files = m_picker->files();
    bool same = m_files->count() == files.size();
    for (int i = 0; same && i < files.size(); ++i)
        same = m_files->item(i)->data(Qt::UserRole).toString() == files[i].key
            && m_files->item(i)->text() == files[i].name;
    if (!same) {
        m_files->clear();
        for (const auto& file : files) {
            auto* row = new QListWidgetItem(file.name, m_files);
            row->setData(Qt::UserRole, file.key);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        }
        fitHeight(m_files, kFileListHeight);
    }
    // Check states are reapplied on every refresh, even when the rows stay. Ticks can change
    // without the file list changing, for example through toggleAll.
    for (int i = 0; i < m_files->count(); ++i) {
        auto* row = m_files->item(i);
        row->setCheckState(m_picker->selected().contains(row->data(Qt::UserRole).toString())
                ? Qt::Checked
                : Qt::Unchecked);
    }
}

// Only user edits reach here; the file key kept in the row's UserRole data identifies the file.
void FigmaPickerFace::fileToggled(QListWidgetItem* row) {
    m_picker->setTicked(row->data(Qt::UserRole).toString(), row->checkState() == Qt::Checked);
}

// The picker is created once per sheet and outlives every face built from it.
FigmaPickerSheet::FigmaPickerSheet(
    AppState& state, const QString& projectId, std::function<void()> close, QWidget* parent)
    : ConnectOrPick(state, parent)
    , m_picker(FigmaPicker::create(state, projectId)) {
    // begin runs only when makePicker is called with again false. A face built with again true
    // reuses the picker exactly as it stands. The connect step ignores its flag and always gets a
    // fresh token form that connects through the application state.
    start({
        .connected = [&state] { return state.integrations.figmaAccount.has_value(); },
        .makeConnectStep
        = [&state, close](
              bool) { return new FigmaTokenStep(FigmaTokenForm::through(state), close); },
        .makePicker =
            [this, &state, close](bool again) {
                auto* face = new FigmaPickerFace(state, m_picker, close);
                if (!again)
                    m_picker->begin();
                return face;
            },
    });
}

// Null whenever the shown step is not a token step; face() works the same way for the picker face.
FigmaTokenStep* FigmaPickerSheet::tokenStep() const {
    return qobject_cast<FigmaTokenStep*>(shown());
}

FigmaPickerFace* FigmaPickerSheet::face() const {
    return qobject_cast<FigmaPickerFace*>(shown());
}
