/*
 * Implements the card that files an item under a topic or one of its groups. The `AssignPicker`
 * functions turn the config into a flat list of entries: headers, the AI suggestion, topics,
 * indented groups, a divider and rows to create a group or topic. That list is filtered by a
 * trimmed search compared in folded form. `AssignCard` holds the chosen target, preselects the AI
 * suggestion until the user picks, and rebuilds its content whenever the config or the item
 * changes. `PickerPopup` shares the card's search string and renders the entries, calling back
 * into the card to choose a place or to ask for a new name. New places come back through
 * `AppState::choosePlace` and reach the card from `state.editing` in `takeChosenPlace`. Filing
 * checks that the target still exists.
 */
#include "itempage/assign_card.h"

#include <algorithm>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "library/localization.h"
#include "library/text_folding.h"
#include "look/bar_button.h"
#include "look/hover_icon_button.h"
#include "look/hover_row.h"
#include "look/name_prompt.h"
#include "look/one_line.h"
#include "look/one_line_label.h"
#include "look/plain_text.h"
#include "look/popover_placement.h"
#include "look/row_keys.h"
#include "look/spinner.h"
#include "look/symbol_view.h"
#include "look/theme.h"

namespace AssignPicker {

// Trims only spaces and tabs, at both ends; inner blanks stay. Example: "  Kraków \t" gives
// "Kraków".
QString query(const QString& search) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = search.size();
    while (start < end && isBlank(search[start]))
        ++start;
    while (end > start && isBlank(search[end - 1]))
        --end;
    return search.mid(start, end - start);
}

// An empty query matches every name; otherwise the folded query must occur somewhere in the folded
// name.
bool matches(const QString& name, const QString& query) {
    return query.isEmpty() || FoldedText(name).indexOf(FoldedText(query)) >= 0;
}

// The suggestion gets its own section only when the query is empty; it is then left out of the
// main list, so it never appears twice.
QList<Entry> entries(const AppState& state, const std::optional<Place>& target,
    const std::optional<Place>& suggestion, const QString& query) {
    using Kind = Entry::Kind;
    QList<Entry> list;
    const bool showSuggestion = suggestion && query.isEmpty();
    if (showSuggestion) {
        list.append({.kind = Kind::header, .title = L("Podpowiedź AI")});
        list.append({.kind = Kind::suggestion,
            .title = state.pathName(suggestion->projectId, suggestion->groupId),
            .place = suggestion,
            .selected = target == suggestion});
        list.append({.kind = Kind::header, .title = L("Pozostałe tematy")});
    } else {
        list.append({.kind = Kind::header, .title = L("Tematy")});
    }
    // A topic whose name matches lists all its groups. Otherwise only its matching groups are
    // listed, under their topic row, and a topic with neither is dropped.
    for (const auto& project : state.config.projects) {
        const bool topicMatches = matches(project.name, query);
        QList<ItemGroup> listed;
        for (const auto& group : project.groups.value_or(QList<ItemGroup>{})) {
            if (topicMatches || matches(group.name, query))
                listed.append(group);
        }
        if (!topicMatches && listed.isEmpty())
            continue;
        const Place topic{project.id, std::nullopt};
        // Only the topic row is skipped when it is the suggestion; its groups are still listed
        // below.
        if (!(showSuggestion && suggestion == topic))
            list.append({.kind = Kind::topic,
                .title = project.name,
                .place = topic,
                .selected = target == topic});
        for (const auto& group : listed) {
            const Place place{project.id, group.id};
            if (showSuggestion && suggestion == place)
                continue;
            list.append({.kind = Kind::group,
                .title = group.name,
                .place = place,
                .level = int(state.groupPath(group.id, project.id).size()),
                .selected = target == place});
        }
    }
    list.append({.kind = Kind::divider});
    // A new group is offered in the target's topic, else the suggestion's; it is left out when
    // there is neither or that topic no longer exists.
    const auto home = target ? target : suggestion;
    if (home) {
        if (const auto project = state.project(home->projectId)) {
            list.append({.kind = Kind::newGroup,
                .title = L("Nowa grupa w „{}”…", {project->name}),
                .projectId = project->id});
        }
    }
    // Always the last entry; with a query its title carries the query, which also becomes the
    // proposed name.
    list.append({.kind = Kind::newTopic,
        .title = query.isEmpty() ? L("Nowy temat…") : L("Nowy temat „{}”", {query})});
    return list;
}

} // namespace AssignPicker

namespace {

using Entry = AssignPicker::Entry;

// The button that opens the picker: the chosen place, else what the card waits for.
class PickerButton : public HoverButton {
public:
    // Compact cards use 8 points of vertical padding instead of 10.
    PickerButton(bool compact, std::function<void()> action)
        : HoverButton(std::move(action)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(14, compact ? 8 : 10, 14, compact ? 8 : 10);
        m_row->setSpacing(8);
    }

    QHBoxLayout* row() const { return m_row; }
    void setOpen(bool open) {
        m_open = open;
        update();
    }

    // Sizes come from the inner row, so the button grows with its label, spinner and chevron.
    QSize sizeHint() const override { return m_row->sizeHint(); }
    QSize minimumSizeHint() const override { return m_row->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(isHovering() ? Theme::hover() : Theme::selected());
        // While the popover is open the border turns coral at 60% opacity.
        painter.setPen(QPen(m_open ? Theme::withOpacity(Theme::coral(), 0.6) : Theme::border(), 1));
        // The half-point inset keeps the 1-point pen inside the widget and on pixel centres.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        paintFocusRing(painter, rect(), 8);
    }

private:
    QHBoxLayout* m_row;
    bool m_open = false;
};

QLabel* headerLabel(const QString& text) {
    auto* label = plainLabel(text, Theme::text(13, Theme::Weight::semibold), Theme::inkFaint());
    label->setContentsMargins(10, 8, 10, 4);
    return label;
}

QWidget* checkmark() {
    return new SymbolView(QStringLiteral("checkmark"), 11, Theme::coral());
}

// A place, a "plus" row: indented by level, icon, title, and the check mark when selected.
HoverRow* placeRow(const Entry& entry, std::function<void()> action) {
    // "Plus" rows (new group or topic) get a plus icon, softer colours and regular weight.
    const bool faint = entry.kind == Entry::Kind::newGroup || entry.kind == Entry::Kind::newTopic;
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16 * entry.level, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new SymbolView(faint ? QStringLiteral("plus") : QStringLiteral("folder"), 12,
        faint ? Theme::inkFaint() : Theme::inkSoft());
    icon->setFixedWidth(16);
    row->addWidget(icon);
    const auto weight
        = entry.level == 0 && !faint ? Theme::Weight::semibold : Theme::Weight::regular;
    auto* title = new OneLineLabel(
        entry.title, Theme::text(14, weight), faint ? Theme::inkSoft() : Theme::ink());
    // With the width ignored, a long title does not widen the row beyond the popover.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(title, 1);
    if (entry.selected)
        row->addWidget(checkmark());
    return new HoverRow(content, std::move(action));
}

// The suggestion stands on a permanent fill.
class SuggestionFill : public QWidget {
public:
    // The given row becomes a child filling this widget, which paints the fill beneath it.
    explicit SuggestionFill(QWidget* row) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::selected());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// The title and reason may wrap over several lines, and the check mark sits at the top.
QWidget* suggestionRow(const Entry& entry, const QString& reason, std::function<void()> action) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // A long path wraps; a line feed in a name does not break it.
    texts->addWidget(plainLabel(OneLine::flattened(entry.title),
        Theme::text(15, Theme::Weight::semibold), Theme::ink(), true));
    if (!reason.isEmpty())
        texts->addWidget(plainLabel(reason, Theme::text(13), Theme::inkSoft(), true));
    row->addLayout(texts, 1);
    if (entry.selected)
        row->addWidget(checkmark(), 0, Qt::AlignTop);
    return new SuggestionFill(new HoverRow(content, std::move(action)));
}

// A 1-point line in the theme's line colour with 6 points above and below.
QWidget* divider() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    auto palette = line->palette();
    palette.setColor(QPalette::Window, Theme::line());
    line->setPalette(palette);
    layout->addWidget(line);
    return holder;
}

// Empty when there is no result or the result gives no reason.
QString reasonOf(const SessionItem& item) {
    return item.result ? item.result->suggestionReason.value_or(QString()) : QString();
}

} // namespace

// `search` refers to the card's own string, so the query survives closing and reopening. As a
// `Qt::Popup` parented to the card, the popover closes on a click outside it.
PickerPopup::PickerPopup(AssignCard& card, AppState& state, QString& search,
    std::function<std::optional<Place>()> suggestion, const QString& reason)
    : QWidget(&card, Qt::Popup)
    , m_card(card)
    , m_state(state)
    , m_search(search)
    , m_suggestion(std::move(suggestion))
    , m_reason(reason)
    , m_field(new QLineEdit(search)) {
    // Opaque, because `paintEvent` fills the whole rect.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFixedWidth(400);
    setMaximumHeight(460);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* searchBox = new Card(8, Theme::border());
    searchBox->setFill(Theme::page());
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(10, 6, 10, 6);
    searchRow->setSpacing(8);
    searchRow->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 13, Theme::inkFaint()));
    m_field->setFrame(false);
    m_field->setFont(Theme::text(15));
    m_field->setPlaceholderText(L("Szukaj tematu lub grupy"));
    auto palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    searchRow->addWidget(m_field, 1);
    m_searchHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(m_searchHolder);
    holderLayout->setContentsMargins(12, 12, 12, 12);
    holderLayout->addWidget(searchBox);
    column->addWidget(m_searchHolder);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* listHolder = new QWidget;
    m_listColumn = new QVBoxLayout(listHolder);
    m_listColumn->setContentsMargins(8, 0, 8, 10);
    m_listColumn->setSpacing(0);
    // The list is always inserted above this stretch, so a short list stays at the top.
    m_listColumn->addStretch();
    scroll->setWidget(listHolder);
    listHolder->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Down leads from the search field into the rows and Return chooses the row the keyboard is
    // on; Return in the field itself chooses nothing.
    new RowKeys(*m_field, *listHolder, [this] { return m_list->findChildren<QAbstractButton*>(); });
    // Every keystroke updates the shared search and rebuilds the list.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        refresh();
    });
    refresh();
}

// Deletion is deferred, so a row whose handler led here stays alive until control returns to the
// event loop.
void PickerPopup::refresh() {
    if (m_list) {
        m_listColumn->removeWidget(m_list);
        m_list->hide();
        m_list->deleteLater();
    }
    m_list = new QWidget;
    auto* rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // The trimmed query, not the raw text, filters the list and is passed on as a proposed name.
    const auto query = AssignPicker::query(m_search);
    for (const auto& entry :
        AssignPicker::entries(m_state, m_card.target(), m_suggestion(), query)) {
        switch (entry.kind) {
        case Entry::Kind::header:
            rows->addWidget(headerLabel(entry.title));
            break;
        case Entry::Kind::suggestion:
            rows->addWidget(suggestionRow(
                entry, m_reason, [this, place = *entry.place] { m_card.choose(place); }));
            break;
        case Entry::Kind::topic:
        case Entry::Kind::group:
            rows->addWidget(
                placeRow(entry, [this, place = *entry.place] { m_card.choose(place); }));
            break;
        case Entry::Kind::divider:
            rows->addWidget(divider());
            break;
        case Entry::Kind::newGroup:
            rows->addWidget(placeRow(entry, [this, projectId = entry.projectId, query] {
                m_card.askNewGroup(projectId, query);
            }));
            break;
        case Entry::Kind::newTopic:
            rows->addWidget(placeRow(entry, [this, query] { m_card.askNewTopic(query); }));
            break;
        }
    }
    m_listColumn->insertWidget(0, m_list);
    // As tall as the list, at most 460 points and no taller than the room beside the button; a
    // longer list scrolls.
    const int wanted = m_searchHolder->sizeHint().height() + m_list->sizeHint().height()
        + m_listColumn->contentsMargins().bottom();
    resize(width(), std::min({wanted, maximumHeight(), PopoverPlacement::room(*this)}));
}

// The hide reaches the card whatever caused it. When `closePicker` itself hid the popover, its
// flag is already false and this second call returns at once.
void PickerPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A click outside closes the popover as well.
    m_card.closePicker();
}

void PickerPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the card colour and draws a 1-point border.
    painter.fillRect(rect(), Theme::card());
    painter.setPen(QPen(Theme::border(), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// `preselect` runs before the first `rebuild`, so the suggested place is shown from the start.
AssignCard::AssignCard(AppState& state, const SessionItem& item, bool compact, QWidget* parent)
    : Card(compact ? 12 : 14, Theme::border(), parent)
    , m_state(state)
    , m_item(item)
    , m_compact(compact)
    , m_column(new QVBoxLayout(this)) {
    // Inner padding is 12 points in compact cards and 18 in the full form.
    const int inset = compact ? 12 : 18;
    m_column->setContentsMargins(inset, inset, inset, inset);
    preselect();
    rebuild();
    // Renamed or new topics and groups show at once, in the button and in the open picker.
    connect(&m_state, &AppState::configChanged, this, &AssignCard::rebuild);
    // Only a visible card takes a place chosen elsewhere; a hidden one takes it in `showEvent`.
    connect(&m_state, &AppState::editingChanged, this, [this] {
        if (isVisible())
            takeChosenPlace();
    });
}

AssignCard::~AssignCard() = default;

bool AssignCard::aiApplies() const {
    return m_state.usesClaude(m_item.meta);
}

// Only with AI does the card wait for a topic: while transcribing, while analysing, or when ready
// without a result yet.
bool AssignCard::busy() const {
    if (!aiApplies())
        return false;
    return m_item.status == SessionStatus::transcribing || m_item.status == SessionStatus::analyzing
        || (m_item.status == SessionStatus::ready && !m_item.result);
}

std::optional<Place> AssignCard::suggestion() const {
    return aiApplies() ? m_state.suggestion(m_item) : std::nullopt;
}

// A user's own pick is never overridden; without AI or without a suggestion the target stays as it
// is.
void AssignCard::preselect() {
    if (m_userPicked || !aiApplies())
        return;
    if (const auto suggested = m_state.suggestion(m_item))
        m_target = suggested;
}

// Preselection runs again only when the result changed, so a new analysis can move the proposed
// place while other updates keep it.
void AssignCard::setItem(const SessionItem& item) {
    const bool resultChanged = item.result != m_item.result;
    m_item = item;
    if (resultChanged)
        preselect();
    rebuild();
}

// First takes any place that was chosen for this item while the card was hidden.
void AssignCard::showEvent(QShowEvent* event) {
    Card::showEvent(event);
    takeChosenPlace();
    // The full form asks once for the analysis that proposes a topic.
    if (m_compact || m_analysisAsked)
        return;
    m_analysisAsked = true;
    // The flag is already set above, so the analysis is asked for at most once per card even when
    // this condition fails.
    if (aiApplies() && m_item.status == SessionStatus::ready && !m_item.result)
        m_state.process(m_item.folder(), true);
}

// Shows the target's path, else "recognising" while `busy`, else the prompt to choose.
QString AssignCard::pickerText() const {
    if (m_target)
        return m_state.pathName(m_target->projectId, m_target->groupId);
    return busy() ? L("Rozpoznaję temat…") : L("Wybierz temat");
}

// Acts only on a pending choice for this item. `asked` refers into the state, so the place is
// copied before `placeChosen`, which may change that state.
void AssignCard::takeChosenPlace() {
    const auto& asked = m_state.editing.placeFor;
    if (!asked || asked->itemId != m_item.id)
        return;
    const auto place = asked->place;
    m_state.placeChosen();
    choose(place);
}

// `m_content` is rebuilt in full; only this widget's children change.
void AssignCard::rebuild() {
    // Replaced later: the old rows may be sending the click that led here.
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    if (!m_compact)
        column->addWidget(plainLabel(
            L("Przypisz do tematu"), Theme::display(17, Theme::Weight::bold), Theme::ink()));

    // Only when the analysis marked the recording as empty is deleting it offered.
    if (m_item.result && m_item.result->isEmpty.value_or(false)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new SymbolView(QStringLiteral("waveform.slash"), 14, Theme::inkSoft()));
        row->addWidget(plainLabel(L("Wygląda na puste nagranie — cisza albo przypadkowe nagranie."),
                           Theme::text(14), Theme::inkSoft(), true),
            1);
        row->addWidget(new BarButton(L("Usuń"), QStringLiteral("trash"), std::nullopt, true,
            [this] { m_state.trashItem(m_item); }));
        column->addLayout(row);
    }

    auto* main = new QHBoxLayout;
    main->setSpacing(10);
    // The same button opens and closes the popover.
    auto* picker = new PickerButton(m_compact, [this] {
        if (m_showPicker)
            closePicker();
        else
            openPicker();
    });
    // The spinner shows only while there is no target and a suggestion is still awaited.
    if (!m_target && busy())
        picker->row()->addWidget(new Spinner(Theme::inkSoft(), 14));
    auto* label = new OneLineLabel(
        pickerText(), Theme::text(15), m_target ? Theme::ink() : Theme::inkSoft());
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    picker->row()->addWidget(label, 1);
    picker->row()->addWidget(new SymbolView(QStringLiteral("chevron.down"), 11, Theme::inkFaint()));
    picker->setOpen(m_showPicker);
    // Kept for `openPicker` and `closePicker`, which anchor the popover to it and set its open
    // look; it changes with each rebuild.
    m_pickerButton = picker;
    main->addWidget(picker, 1);
    // Prominent and enabled only once a target exists.
    auto* assign = new BarButton(L("Przypisz"), QStringLiteral("arrow.right"), std::nullopt,
        m_target.has_value(), [this] { file(); });
    assign->setEnabled(m_target.has_value());
    main->addWidget(assign);
    main->addWidget(new HoverIconButton(QStringLiteral("trash"), L("Usuń (do Kosza)"), true, 32,
        [this] { m_state.trashItem(m_item); }));
    column->addLayout(main);

    const auto reason = reasonOf(m_item);
    // The AI's reason is shown only while the target is still the suggestion, not the user's own
    // pick.
    if (aiApplies() && !m_userPicked && !reason.isEmpty() && m_target) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(
            new SymbolView(QStringLiteral("sparkles"), 13, Theme::inkFaint()), 0, Qt::AlignTop);
        row->addWidget(plainLabel(reason, Theme::text(13), Theme::inkFaint(), true), 1);
        column->addLayout(row);
    }
    m_column->addWidget(m_content);
    // An open popover is rebuilt too, so renamed or new places appear in it.
    if (m_popup && m_popup->isVisible())
        m_popup->refresh();
}

// The popover is created once and reused; the reason passed in is taken from the item at that
// first opening.
void AssignCard::openPicker() {
    if (!m_popup)
        m_popup = new PickerPopup(
            *this, m_state, m_search, [this] { return suggestion(); }, reasonOf(m_item));
    // Below the button, and placed again whenever a search or a reload changes its height.
    PopoverPlacement::follow(*m_popup, *m_pickerButton, 4);
    m_popup->refresh();
    m_showPicker = true;
    static_cast<PickerButton*>(m_pickerButton)->setOpen(true);
    m_popup->show();
    // Focus goes to the search field, so the user can type right away.
    m_popup->searchField()->setFocus();
}

// The guard makes a repeated call, such as the one from the popover's `hideEvent`, do nothing.
void AssignCard::closePicker() {
    if (!m_showPicker)
        return;
    m_showPicker = false;
    if (m_popup && m_popup->isVisible())
        m_popup->hide();
    if (m_pickerButton)
        static_cast<PickerButton*>(m_pickerButton)->setOpen(false);
}

// Marking the choice as the user's stops later results from replacing it.
void AssignCard::choose(const Place& place) {
    m_target = place;
    m_userPicked = true;
    closePicker();
    rebuild();
}

// A group must exist and belong to the given topic; a topic-only place needs just the topic.
bool AssignCard::placeExists(const Place& place) const {
    if (!m_state.project(place.projectId))
        return false;
    if (!place.groupId)
        return true;
    const auto match = m_state.group(*place.groupId);
    return match && match->project.id == place.projectId;
}

// Without a target the click does nothing, though the button is disabled then anyway.
void AssignCard::file() {
    if (!m_target)
        return;
    // The place may have gone to the trash since it was chosen: then nothing is filed and the
    // choice is cleared, so the user picks again.
    if (!placeExists(*m_target)) {
        m_target.reset();
        m_userPicked = false;
        rebuild();
        return;
    }
    // The item is looked up again by id, so the assignment uses the state's current copy; an item
    // gone from the state is not filed.
    const auto item = m_state.item(m_item.id);
    if (!item)
        return;
    const auto target = *m_target;
    m_state.assign(*item, target.projectId, target.groupId);
}

// The popover closes first; the search query is offered as the group's name.
void AssignCard::askNewGroup(const QString& projectId, const QString& name) {
    closePicker();
    NamePrompt::open(
        m_state,
        [] {
            return NamePrompt::Options{L("Nowa grupa"), {}, L("Nazwa grupy"), L("Utwórz")};
        },
        name, [this, projectId](const QString& text) { createGroup(projectId, text); }, {}, this);
}

// The popover closes first; the search query is offered as the topic's name.
void AssignCard::askNewTopic(const QString& name) {
    closePicker();
    NamePrompt::open(
        m_state,
        [] {
            return NamePrompt::Options{L("Nowy temat"), {}, L("Nazwa tematu"), L("Utwórz")};
        },
        name, [this](const QString& text) { createTopic(text); }, {}, this);
}

// An empty name falls back to the default group name. If no id comes back, nothing is chosen.
// Otherwise the place travels through the state and reaches the card in `takeChosenPlace`.
void AssignCard::createGroup(const QString& projectId, const QString& name) {
    const auto id
        = m_state.addGroup(projectId, std::nullopt, name.isEmpty() ? L("Nowa grupa") : name);
    if (!id)
        return;
    m_state.choosePlace(m_item.id, {projectId, *id});
}

// The new topic's id is handed on directly, with no fallback for an empty name here, and reaches
// the card the same way as a new group.
void AssignCard::createTopic(const QString& name) {
    m_state.choosePlace(m_item.id, {m_state.createProject(name), std::nullopt});
}
