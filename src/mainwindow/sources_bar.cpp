/*
 * Builds the "sources" row of a project page. SourceCapsule is the rounded, hover-lit button every
 * source is drawn as. FigmaSourceChip is a capsule for one linked design file; it toggles a popup
 * of actions and shows a spinner while its project is syncing. SourcesBar lays out the heading,
 * one FigmaSourceChip per linked file, the Gmail chip and the connect menu in a wrapping row, with
 * a message line below. Its three follow methods run once in the constructor and then on
 * configChanged, figmaChanged and accountsChanged respectively.
 */
#include "mainwindow/sources_bar.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "integrations/figma_api.h"
#include "integrations/views/figma_logo.h"
#include "integrations/views/figma_picker_sheet.h"
#include "integrations/views/gmail_picker_sheet.h"
#include "library/localization.h"
#include "look/flow_row.h"
#include "look/hover_row.h"
#include "look/icons.h"
#include "look/menu_button.h"
#include "look/one_line_label.h"
#include "look/plain_text.h"
#include "look/popover_placement.h"
#include "look/sheet_dialog.h"
#include "look/spinner.h"
#include "look/symbol_view.h"
#include "look/theme.h"

namespace {

constexpr int kPopoverWidth = 280;

QLabel* brandWord(const QString& word) {
    return plainLabel(word, Theme::display(10, Theme::Weight::bold, 1.2), Theme::inkFaint());
}

} // namespace

SourceCapsule::SourceCapsule(std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent)
    , m_row(new QHBoxLayout(this)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_row->setContentsMargins(10, 5, 10, 5);
    m_row->setSpacing(7);
}

// Only the children present at the call are changed, so it must run after the row is filled; the
// labels and symbols then pass clicks and hovering to the capsule underneath. Widgets added later
// would take clicks themselves.
void SourceCapsule::letClicksThrough() {
    for (auto* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SourceCapsule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(isHovering() ? Theme::selected() : Theme::card());
    // The half-pixel inset puts the 1 px border on pixel centres, and a radius of half the height
    // gives round ends.
    const auto box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    paintFocusRing(painter, rect(), height() / 2.0);
}

// The capsule gets no action of its own; the click reaches toggle through the clicked connection
// below.
FigmaSourceChip::FigmaSourceChip(
    AppState& state, const QString& projectId, const FigmaLink& file, QWidget* parent)
    : SourceCapsule({}, parent)
    , m_state(state)
    , m_projectId(projectId)
    , m_file(file)
    , m_spinner(new Spinner(Theme::inkSoft(), 12)) {
    row()->addWidget(new FigmaLogo(14));
    row()->addWidget(brandWord(QStringLiteral("FIGMA")));
    row()->addWidget(new OneLineLabel(file.name, Theme::text(13), Theme::ink()));
    row()->addWidget(m_spinner);
    // A long name gives way in a narrow window; the tooltip tells it whole.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setPlainToolTip(this, file.name);
    letClicksThrough();
    // Set now and again on every figmaChanged, from whether this chip's project id is among the
    // syncing ones.
    m_spinner->setVisible(isSyncing());
    connect(&state, &AppState::figmaChanged, this, [this] { m_spinner->setVisible(isSyncing()); });
    connect(this, &QAbstractButton::clicked, this, &FigmaSourceChip::toggle);
}

bool FigmaSourceChip::isSyncing() const {
    return m_state.integrations.figmaSyncing.contains(m_projectId);
}

// m_popover is a QPointer and the popup deletes itself on close, so it reads null once the popup
// is gone, and the next click opens a fresh one.
void FigmaSourceChip::toggle() {
    if (m_popover)
        m_popover->close();
    else
        open();
}

QWidget* FigmaSourceChip::action(
    const QString& title, const QString& symbol, std::function<void()> operation) {
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SymbolView(symbol, 13, Theme::ink()));
    row->addWidget(plainLabel(title, Theme::text(13), Theme::ink()), 1);
    return new HoverRow(label, [this, operation = std::move(operation)] {
        // Closed first: the operation may replace this chip.
        if (m_popover)
            m_popover->close();
        // Runs after the close, so an operation that leads to this chip being rebuilt does not
        // leave its popup behind.
        operation();
    });
}

void FigmaSourceChip::open() {
    // A popup window owned by the chip; WA_DeleteOnClose frees it on close.
    auto* popover = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setObjectName("FigmaChipPopover");
    popover->setFrameShape(QFrame::Box);
    popover->setAutoFillBackground(true);
    auto palette = popover->palette();
    palette.setColor(QPalette::Window, Theme::card());
    palette.setColor(QPalette::WindowText, Theme::border());
    popover->setPalette(palette);
    popover->setFixedWidth(kPopoverWidth);

    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->setContentsMargins(0, 0, 0, 6);
    header->addWidget(new FigmaLogo(16));
    header->addWidget(
        new OneLineLabel(m_file.name, Theme::text(13, Theme::Weight::semibold), Theme::ink()), 1);
    column->addLayout(header);

    // Copies and the state reference are captured rather than `this`, since an operation runs
    // after the popup closes and may lead to this chip being replaced.
    auto& state = m_state;
    const auto projectId = m_projectId;
    const auto key = m_file.key;
    column->addWidget(action(L("Odśwież ekrany"), QStringLiteral("arrow.clockwise"),
        [&state, projectId] { state.syncFigma(projectId); }));
    column->addWidget(action(L("Otwórz w Figmie"), QStringLiteral("arrow.up.right.square"), [key] {
        // designPage gives an optional; when it holds nothing, no page is opened.
        if (const auto page = FigmaAPI::designPage(key))
            QDesktopServices::openUrl(*page);
    }));
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    auto dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, Theme::line());
    divider->setPalette(dividerPalette);
    column->addSpacing(4);
    column->addWidget(divider);
    column->addSpacing(4);
    column->addWidget(action(L("Odepnij od tematu"), QStringLiteral("xmark.circle"),
        [&state, projectId, key] { state.unlinkFigmaFile(key, projectId); }));
    // The height is taken from the layout at the fixed width, so the popup is sized before it is
    // placed and shown.
    popover->resize(kPopoverWidth, column->totalHeightForWidth(kPopoverWidth));

    PopoverPlacement::follow(*popover, *this, 6);
    // Stored before show, so toggle and popover() see the open popup.
    m_popover = popover;
    popover->show();
}

SourcesBar::SourcesBar(AppState& state, const QString& projectId, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_projectId(projectId)
    , m_row(new FlowRow(8))
    , m_message(plainLabel({}, Theme::text(13), Theme::inkSoft(), true)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Wraps onto further lines where the window is too narrow for all the sources.
    m_row->centreOnLines();
    m_row->addWidget(
        plainLabel(L("ŹRÓDŁA"), Theme::display(11, Theme::Weight::bold, 1.8), Theme::inkFaint()));
    // Opens the same Gmail picker as the menu entry; the chip is shown only while an account is
    // connected.
    m_gmailChip = new SourceCapsule([this] { openGmailPicker(); });
    m_gmailChip->setObjectName("GmailChip");
    auto* gmailRow = m_gmailChip->row();
    gmailRow->addWidget(new SymbolView(QStringLiteral("envelope.fill"), 12, Theme::systemRed()));
    gmailRow->addWidget(brandWord(QStringLiteral("GMAIL")));
    gmailRow->addWidget(plainLabel(L("Dopnij maile"), Theme::text(13), Theme::ink()));
    m_gmailChip->letClicksThrough();
    m_row->addWidget(m_gmailChip);
    // Sources still to come show disabled.
    m_connectSource = new MenuButton(L("Połącz źródło"), QStringLiteral("plus"), 13, true);
    // Figma and Gmail entries call the picker slots; the two entries that follow have no action
    // and stay disabled.
    auto* entries = m_connectSource->entries();
    entries->addAction(Icons::icon(QStringLiteral("square.on.circle"), Theme::ink()),
        L("Figma — ekrany z plików"), this, &SourcesBar::openFigmaPicker);
    entries->addAction(Icons::icon(QStringLiteral("envelope"), Theme::ink()),
        L("Gmail — dopnij maile"), this, &SourcesBar::openGmailPicker);
    entries->addAction(L("Outlook (wkrótce)"))->setEnabled(false);
    entries->addAction(L("Google Drive (wkrótce)"))->setEnabled(false);
    m_row->addWidget(m_connectSource);
    column->addLayout(m_row);
    column->addWidget(m_message);
    // Each follow runs once before the connections so the bar starts in step with the state.
    followFiles();
    followMessage();
    followGmail();
    connect(&state, &AppState::configChanged, this, &SourcesBar::followFiles);
    connect(&state, &AppState::figmaChanged, this, &SourcesBar::followMessage);
    connect(&state, &AppState::accountsChanged, this, &SourcesBar::followGmail);
}

QMenu* SourcesBar::connectMenu() const {
    return m_connectSource->entries();
}

void SourcesBar::openFigmaPicker() {
    // The factory builds the picker with the close callback present supplies; figmaSheet() reads
    // the QPointer back.
    SheetDialog::present(m_figmaSheet, this, [this](std::function<void()> close) {
        return new FigmaPickerSheet(m_state, m_projectId, std::move(close));
    });
}

void SourcesBar::openGmailPicker() {
    SheetDialog::present(m_gmailSheet, this, [this](std::function<void()> close) {
        return new GmailPickerSheet(m_state, m_projectId, std::move(close));
    });
}

void SourcesBar::followGmail() {
    m_gmailChip->setVisible(m_state.integrations.gmailAccount.has_value());
}

void SourcesBar::followFiles() {
    // A missing project counts as having no linked files, so all chips go.
    const auto project = m_state.project(m_projectId);
    const auto files = project ? project->linkedFigmaFiles() : QList<FigmaLink>{};
    // Nothing is rebuilt while the linked files equal those last shown and each has its chip; any
    // other change replaces every chip.
    if (files == m_files && m_chips.size() == files.size())
        return;
    m_files = files;
    // deleteLater instead of delete: this may be reached from a chip's own popup action, whose
    // code is still running.
    for (auto* chip : std::as_const(m_chips))
        chip->deleteLater();
    m_chips.clear();
    for (qsizetype i = 0; i < files.size(); ++i) {
        auto* chip = new FigmaSourceChip(m_state, m_projectId, files[i], this);
        // Offset by 1 to stay after the heading at index 0; chips keep the files' order, ahead of
        // the Gmail chip and the connect button.
        m_row->insertWidget(static_cast<int>(1 + i), chip);
        m_chips.append(chip);
    }
}

void SourcesBar::followMessage() {
    // value gives an empty string when the project has no message, which hides the line.
    const auto message = m_state.integrations.figmaMessage.value(m_projectId);
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}
