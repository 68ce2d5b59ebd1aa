/*
 * Lets the user search Gmail and pin chosen messages to a project or one of its groups. A shared
 * GmailPicker holds the results, ticks, pins, target and busy flags. GmailPickerFace rebuilds its
 * message rows and its target list from the picker on every refresh, and sends searches, ticks,
 * the target choice and pinning back to it. GmailPickerSheet shows the connect step until an
 * account exists, keeps one picker and one connection across rebuilt steps, and closes when the
 * picker reports a pin.
 */
#include "integrations/views/gmail_picker_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "integrations/gmail_connection.h"
#include "integrations/gmail_picker.h"
#include "integrations/views/gmail_connect_step.h"
#include "library/localization.h"
#include "look/check_box.h"
#include "look/drop_down.h"
#include "look/ghost_button.h"
#include "look/hover_row.h"
#include "look/menu_button.h"
#include "look/one_line.h"
#include "look/plain_text.h"
#include "look/row_keys.h"
#include "look/symbol_view.h"
#include "look/text_field.h"
#include "look/theme.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 560;
constexpr int kListHeight = 280;

// Property under which each row keeps its message id, read back to restore keyboard focus after a
// rebuild.
const char* const kMessageId = "gmailMessageId";

// At most two lines of the text, elided at the end of the second.
QLabel* twoLines(const QString& text) {
    auto* label = plainLabel(text, Theme::text(12), Theme::inkSoft(), true);
    const QFontMetrics metrics(label->font());
    // Caps the height at two lines of this font, so a longer snippet is cut below its second line.
    label->setMaximumHeight(2 * metrics.lineSpacing());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// One line that gives way to the sheet's width instead of widening it.
QLabel* oneLine(const QString& text, const QFont& font, const QColor& color) {
    auto* label = plainLabel(text, font, color);
    // A minimum width of 1 replaces the text's width as the minimum, so long subjects or senders
    // cannot force the sheet wider.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

GmailPickerFace::GmailPickerFace(AppState& state, std::shared_ptr<GmailPicker> picker,
    std::function<void()> close, QWidget* parent)
    : DialogSheet(kWidth, parent)
    , m_state(state)
    , m_picker(std::move(picker)) {
    // The height is fixed so the sheet does not jump as results come and go; the scroll area takes
    // the remaining space.
    setFixedHeight(kHeight);
    column()->setSpacing(12);
    // Clearing the column's alignment lets the scroll area stretch into the space it is given.
    column()->setAlignment(Qt::Alignment());

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SymbolView(QStringLiteral("envelope.fill"), 20, Theme::systemRed()));
    m_title = titleLabel({});
    m_title->setWordWrap(false);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_title, 1);
    m_account = new MenuButton(QString(), QString(), 13, false);
    // The action's context is the application state, not this face.
    m_account->entries()->addAction(L(QStringLiteral("Rozłącz Gmail")), &m_state,
        [state = &m_state] { state->disconnectGmail(); });
    header->addWidget(m_account);
    column()->addLayout(header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_query = roundedTextField(
        L(QStringLiteral("np. from:anna@example.com, faktura, newer_than:30d, has:attachment")));
    searchRow->addWidget(m_query, 1);
    m_search = new GhostButton(
        QString(), QString(), false, [this] { m_picker->search(m_query->text()); });
    searchRow->addWidget(m_search);
    column()->addLayout(searchRow);

    m_error = errorLine();
    column()->addWidget(m_error);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMinimumHeight(kListHeight);
    auto* listWidget = new QWidget;
    listWidget->setAutoFillBackground(false);
    m_list = new QVBoxLayout(listWidget);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    m_list->addStretch();
    m_scroll->setWidget(listWidget);
    m_scroll->viewport()->setAutoFillBackground(false);
    column()->addWidget(m_scroll, 1);
    // Rows are handed over through a callback, so the key handling always sees the current m_rows
    // after each rebuild.
    new RowKeys(*m_query, *listWidget, [this] { return m_rows; });

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addWidget(plainLabel(QStringLiteral("Do:"), Theme::text(13), Theme::ink()));
    m_target = new DropDown;
    m_target->setMaximumWidth(320);
    // activated fires only on a user's choice, not on the index changes made in fillTargets. An
    // item without data stands for no group and sends nullopt.
    connect(m_target, &QComboBox::activated, this, [this](int index) {
        const auto value = m_target->itemData(index);
        m_picker->setGroupId(value.isNull() ? std::nullopt : std::optional(value.toString()));
    });
    footer->addWidget(m_target);
    footer->addStretch();
    m_close = new GhostButton(L(QStringLiteral("Zamknij")), QString(), false, std::move(close));
    footer->addWidget(m_close);
    m_pin = new GhostButton(QString(), QString(), true, [this] { m_picker->pin(); });
    footer->addWidget(m_pin);
    column()->addLayout(footer);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_close, &QAbstractButton::click);
    // Return searches from the search field and pins from anywhere else.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_query->hasFocus())
                m_picker->search(m_query->text());
            else if (m_pin->isEnabled())
                m_pin->click();
        });
    }
    setFocusProxy(m_query);

    connect(m_picker.get(), &GmailPicker::changed, this, &GmailPickerFace::refresh);
    // Item changes can turn a message into a pinned one, so they refresh as well.
    connect(&m_state, &AppState::itemsChanged, this, &GmailPickerFace::refresh);
    connect(&m_state, &AppState::configChanged, this, &GmailPickerFace::refresh);
    connect(&m_state, &AppState::accountsChanged, this, &GmailPickerFace::refresh);
    refresh();
}

void GmailPickerFace::refresh() {
    const auto project = m_state.project(m_picker->projectId());
    m_title->setText(
        QStringLiteral("Gmail → ") + OneLine::flattened(project ? project->name : QString()));
    m_account->setText(plainMenuText(m_state.integrations.gmailAccount.value_or(QString())));
    m_account->adjustSize();

    const bool busy = m_picker->busy();
    m_search->setTitle(busy ? L(QStringLiteral("Szukam…")) : L(QStringLiteral("Szukaj")));
    m_search->setEnabled(!busy);
    m_error->setText(m_picker->error().value_or(QString()));
    m_error->setVisible(m_picker->error().has_value());
    fillRows();
    fillTargets();

    const bool importing = m_picker->importing();
    m_pin->setTitle(importing
            ? L(QStringLiteral("Dopinam…"))
            : L(QStringLiteral("Dopnij ({})"), {QString::number(m_picker->selected().size())}));
    m_pin->setEnabled(!importing && !m_picker->selected().isEmpty());
}

QAbstractButton* GmailPickerFace::row(const GmailMessage& message) {
    // A pinned message gets a disabled check box and a disabled row: it stays visible but cannot
    // be ticked again.
    const bool pinned = m_picker->isPinned(message.id);
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* box = new CheckBox(m_picker->isTicked(message.id));
    box->setEnabled(!pinned);
    layout->addWidget(box, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* subjectRow = new QHBoxLayout;
    subjectRow->setSpacing(6);
    subjectRow->addWidget(
        oneLine(message.subject, Theme::text(14, Theme::Weight::semibold), Theme::ink()));
    if (pinned)
        subjectRow->addWidget(
            plainLabel(L(QStringLiteral("· już dopięty")), Theme::text(12), Theme::inkSoft()));
    subjectRow->addStretch();
    lines->addLayout(subjectRow);
    lines->addWidget(oneLine(message.from, Theme::text(12), Theme::inkSoft()));
    lines->addWidget(twoLines(message.snippet));
    layout->addLayout(lines, 1);

    const auto id = message.id;
    // The click checks isPinned again because the pin state may have changed since the row was
    // built. Toggling goes through the picker, whose changed signal rebuilds every row.
    auto* hoverRow = new HoverRow(content, [this, id] {
        if (!m_picker->isPinned(id))
            m_picker->setTicked(id, !m_picker->isTicked(id));
    });
    hoverRow->setEnabled(!pinned);
    hoverRow->setProperty(kMessageId, id);
    return hoverRow;
}

void GmailPickerFace::fillRows() {
    // At most one page of hits: rows are rebuilt whole when the hits, a tick or a pin change.
    // The keyboard stays on the message it was on.
    auto* focused = QApplication::focusWidget();
    // Only a row itself counts as focused. Its id is read before the rows are scheduled for
    // deletion.
    const auto keyboardOn = m_rows.contains(focused) ? focused->property(kMessageId) : QVariant();
    for (auto* shown : std::as_const(m_rows)) {
        // Out of sight at once: a clicked row may still be handling its click.
        shown->hide();
        shown->deleteLater();
    }
    m_rows.clear();
    for (const auto& message : m_picker->results()) {
        auto* shown = row(message);
        // Inserting before the last item keeps the trailing stretch below the rows, so they pack
        // at the top.
        m_list->insertWidget(m_list->count() - 1, shown);
        m_rows.append(shown);
        // A message that has since been pinned gives a disabled row, which does not take focus
        // back.
        if (keyboardOn.isValid() && message.id == keyboardOn.toString() && shown->isEnabled()) {
            // Shown now, not when the layout gets to it, to take the keyboard at once.
            shown->show();
            shown->setFocus(Qt::TabFocusReason);
        }
    }
}

void GmailPickerFace::fillTargets() {
    const auto targets = m_picker->targets();
    // Blocked so that clearing and re-adding items send no signals while the list is refilled.
    const QSignalBlocker quiet(m_target);
    m_target->clear();
    for (const auto& target : targets) {
        m_target->addItem(OneLine::flattened(target.title),
            target.groupId ? QVariant(*target.groupId) : QVariant());
        // Compares optionals, so two absent group ids also match and the no-group entry is
        // selected when the picker has none. If nothing matches, the first item added stays
        // current.
        if (target.groupId == m_picker->groupId())
            m_target->setCurrentIndex(m_target->count() - 1);
    }
}

GmailPickerSheet::GmailPickerSheet(AppState& state, const QString& projectId,
    std::function<void()> close, BrowserOpener openBrowser, QWidget* parent)
    : ConnectOrPick(state, parent)
    , m_picker(GmailPicker::create(state, projectId)) {
    // A successful pin closes the whole sheet.
    connect(m_picker.get(), &GmailPicker::pinned, this, [close] { close(); });
    start({
        .connected = [&state] { return state.integrations.gmailAccount.has_value(); },
        .makeConnectStep =
            [this, &state, close, openBrowser](bool again) {
                // A new connection is made for the first connect step, or when none exists yet. A
                // rebuilt step reuses the existing one, so a sign-in in progress carries over.
                if (!again || !m_connection)
                    m_connection = GmailConnection::create(state, openBrowser);
                return new GmailConnectStep(m_connection, close);
            },
        .makePicker =
            [this, &state, close](bool again) {
                auto* face = new GmailPickerFace(state, m_picker, close);
                // begin runs only for the first picker face; a face built again reuses the
                // picker's results and ticks.
                if (!again)
                    m_picker->begin();
                return face;
            },
    });
}

GmailConnectStep* GmailPickerSheet::connectStep() const {
    return qobject_cast<GmailConnectStep*>(shown());
}

GmailPickerFace* GmailPickerSheet::face() const {
    return qobject_cast<GmailPickerFace*>(shown());
}
