/*
 * Shows one project's published state as a column of blocks that are built lazily. follow reads
 * the project's entry in projectStates.states and, only when it differs from m_shown, rebuilds two
 * parallel lists, m_keys and m_makers, with one entry per block in a fixed section order. LazyRows
 * receives the keys and calls the maker at an index only when it builds that row. Each key hashes
 * a Part seed together with the values the block shows, so an unchanged entry produces the same
 * key after a rebuild. The helpers at the top build layouts with zero margins and line leading
 * marks and small texts up with the first line of the text beside them.
 */
#include "projectstate/views/project_state_content.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/check_box.h"
#include "look/flow_row.h"
#include "look/lazy_rows.h"
#include "look/one_line_label.h"
#include "look/paragraph.h"
#include "look/plain_text.h"
#include "look/symbol_view.h"
#include "look/theme.h"
#include "projectstate/money.h"
#include "projectstate/views/state_content_parts.h"
#include "projectstate/views/status_pill.h"

using namespace StateContentParts;

namespace {

using Weight = Theme::Weight;

// sources() shows at most this many links for an entry, and mid drops the rest.
constexpr int kMaxSources = 3;

// Both layout helpers start with zero margins; any padding comes from padded or from an explicit
// setContentsMargins.
QHBoxLayout* row(int spacing, QWidget* parent = nullptr) {
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* column(int spacing, QWidget* parent = nullptr) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* widgetWith(QLayout* layout) {
    // The widget has no parent; the layout it is added to takes ownership of it.
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

// Moves a leading mark or a smaller text down by `topOffset` to line it up with the first line
// of the text beside it (see markOffset and baselineOffset).
QWidget* onFirstLine(QWidget* leading, int topOffset) {
    auto* layout = column(0);
    // A negative offset is clamped to 0, so a leading item is never raised above the line. The
    // stretch below keeps it at the top, and the fixed horizontal policy keeps the holder only as
    // wide as the item.
    layout->setContentsMargins(0, std::max(topOffset, 0), 0, 0);
    layout->addWidget(leading);
    layout->addStretch();
    auto* holder = widgetWith(layout);
    holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return holder;
}

// A mark centred on the capitals of a line in `lineFont`.
int markOffset(const QFont& lineFont, int markHeight) {
    const QFontMetricsF metrics(lineFont);
    // Example: ascent 14, cap height 10 and a mark 12 high give 14 − 5 − 6 = 3, so the mark's top
    // sits 3 pixels below the line's top.
    return int(std::lround(metrics.ascent() - metrics.capHeight() / 2 - markHeight / 2.0));
}

// A text in `textFont` on the baseline of a line in `lineFont`.
int baselineOffset(const QFont& lineFont, const QFont& textFont) {
    // Example: ascents of 16 and 12 give 4, which drops the smaller text so that both baselines
    // meet.
    return int(std::lround(QFontMetricsF(lineFont).ascent() - QFontMetricsF(textFont).ascent()));
}

Paragraph* paragraph(const QString& text, const QFont& font, const QColor& color) {
    return new Paragraph(text, font, color);
}

// A block with its own space above and below, optionally ruled along its bottom edge.
QWidget* padded(QLayout* content, int top, int bottom, bool ruled = false) {
    // The margins are set on the content layout, so the space and the rule from Backdrop::ruled
    // belong to the same block.
    auto* block = ruled ? Backdrop::ruled() : new QWidget;
    content->setContentsMargins(0, top, 0, bottom);
    block->setLayout(content);
    return block;
}

// `content` as a block with that space above and below it.
QWidget* spaced(QWidget* content, int top, int bottom) {
    auto* layout = column(0);
    layout->addWidget(content);
    return padded(layout, top, bottom);
}

// The kinds of blocks, the seeds of their keys: an entry and a heading may show the same words.
enum class Part {
    summary,
    conflicts,
    heading,
    area,
    commitment,
    decision,
    cost,
    total,
    question,
    people,
    date
};

size_t hashOf(const std::optional<QString>& text) {
    // has_value goes into the hash, so an absent text and an empty one are hashed from different
    // inputs.
    return qHashMulti(0, text.has_value(), text.value_or(QString()));
}

size_t hashOf(const std::optional<QList<ProjectState::Source>>& sources) {
    // An absent list hashes to 0; a present one, even an empty one, is hashed over its elements
    // with seed 1.
    return sources ? qHashRange(sources->cbegin(), sources->cend(), 1) : 0;
}

} // namespace

ProjectStateContent::ProjectStateContent(AppState& state, const QString& projectId, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_projectId(projectId)
    , m_blocks(new LazyRows([this](int index) { return m_makers.at(index)(); })) {
    // This 15-point font is what font() returns later, for example in the caption of the cost
    // total.
    setFont(Theme::text(15));
    column(0, this)->addWidget(m_blocks);
    connect(&m_state, &AppState::projectStatesChanged, this, &ProjectStateContent::follow);
    // The first call shows the current state without waiting for a change signal.
    follow();
}

void ProjectStateContent::follow() {
    // With no entry for the project, wanted stays nullopt; if m_shown is nullopt too, the
    // comparison below skips the rebuild.
    const auto found = m_state.projectStates.states.constFind(m_projectId);
    std::optional<ProjectState> wanted;
    if (found != m_state.projectStates.states.cend())
        wanted = *found;
    // A change signal that left this project's state equal, such as a change to another project,
    // returns here and leaves the rows as they are.
    if (wanted == m_shown)
        return;
    m_shown = wanted;
    // The keys and makers are cleared together and only addBlock adds to them, which keeps the key
    // at index i matched with the maker at index i.
    m_makers.clear();
    m_keys.clear();
    // Sections come in a fixed order; an absent or empty list skips its whole section, heading
    // included.
    if (m_shown) {
        const auto& s = *m_shown;
        if (s.summary && !s.summary->isEmpty())
            addSummary(*s.summary);
        if (s.conflicts && !s.conflicts->isEmpty())
            addConflicts(*s.conflicts);
        if (s.areas && !s.areas->isEmpty())
            addAreas(*s.areas);
        if (s.commitments && !s.commitments->isEmpty())
            addCommitments(*s.commitments);
        if (s.decisions && !s.decisions->isEmpty())
            addDecisions(*s.decisions);
        if (s.costs && !s.costs->isEmpty())
            addCosts(s);
        if (s.openQuestions && !s.openQuestions->isEmpty())
            addOpenQuestions(*s.openQuestions);
        if (s.people && !s.people->isEmpty())
            addPeople(*s.people);
        if (s.updatedAt)
            addDate(*s.updatedAt);
    }
    // The key list is complete only at this point; with no state shown it is empty.
    m_blocks->setKeys(m_keys);
}

void ProjectStateContent::addBlock(size_t key, MakeBlock make) {
    m_keys.append(key);
    m_makers.append(std::move(make));
}

void ProjectStateContent::addSummary(const QString& summary) {
    // The Part value is the seed, so a summary and a question with the same text still get
    // different keys.
    addBlock(qHashMulti(size_t(Part::summary), summary), [summary] {
        auto* text = paragraph(summary, Theme::text(17), Theme::inkSoft());
        text->setLineSpacing(4);
        return spaced(text, 0, 6);
    });
}

void ProjectStateContent::addConflicts(const QList<ProjectState::Conflict>& conflicts) {
    // Few, and read together: one block.
    size_t key = size_t(Part::conflicts);
    // Each conflict is folded into the key so far, so changing, adding or reordering any conflict
    // gives the block a new key.
    for (const auto& conflict : conflicts)
        key = qHashMulti(key, conflict.text, hashOf(conflict.sources));
    // The maker runs after follow has returned, so it captures a copy of the list instead of a
    // reference.
    addBlock(key, [this, conflicts] { return conflictsBlock(conflicts); });
}

QWidget* ProjectStateContent::conflictsBlock(const QList<ProjectState::Conflict>& conflicts) {
    auto* box = Backdrop::rounded(Theme::withOpacity(Theme::coral(), 0.1), 12);
    auto* rows = column(8, box);
    rows->setContentsMargins(16, 16, 16, 16);
    const auto textFont = Theme::text(15);
    for (const auto& conflict : conflicts) {
        auto* line = row(10);
        line->addWidget(onFirstLine(
            new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 15, Theme::coral()),
            markOffset(textFont, 15)));
        auto* texts = column(3);
        texts->addWidget(paragraph(conflict.text, textFont, Theme::ink()));
        if (auto* links = sources(conflict.sources))
            texts->addWidget(links);
        line->addLayout(texts, 1);
        rows->addLayout(line);
    }
    return spaced(box, 12, 0);
}

void ProjectStateContent::addAreas(const QList<ProjectState::Area>& areas) {
    // A heading with no count goes into the key as -1.
    addHeading(L(QStringLiteral("Obszary")));
    for (const auto& area : areas) {
        addBlock(qHashMulti(size_t(Part::area), area.name, hashOf(area.status),
                     hashOf(area.summary), hashOf(area.sources)),
            [this, area] { return areaBlock(area); });
    }
}

QWidget* ProjectStateContent::areaBlock(const ProjectState::Area& area) {
    const auto nameFont = Theme::text(16, Weight::medium);
    auto* line = row(16);
    line->setAlignment(Qt::AlignTop);
    auto* name = paragraph(area.name, nameFont, Theme::ink());
    // The fixed widths of the name (170) and the pill frame (120) keep the summaries of all areas
    // in one column, even though each area is a block of its own.
    name->setFixedWidth(170);
    line->addWidget(name, 0, Qt::AlignTop);

    // A missing status shows as an empty pill.
    auto* pill = new StatusPill(area.status.value_or(QString()));
    auto* pillFrame = onFirstLine(pill, baselineOffset(nameFont, Theme::text(13)));
    pillFrame->setFixedWidth(120);
    line->addWidget(pillFrame);

    auto* texts = column(3);
    texts->addWidget(
        paragraph(area.summary.value_or(QString()), Theme::text(14), Theme::inkSoft()));
    if (auto* links = sources(area.sources))
        texts->addWidget(links);
    texts->addStretch();
    line->addLayout(texts);
    line->addStretch();
    return padded(line, 12, 12, true);
}

void ProjectStateContent::addCommitments(const QList<ProjectState::Commitment>& commitments) {
    QList<ProjectState::Commitment> ordered;
    // Open commitments come first, then done ones, each group in its given order; anything but
    // done == true counts as open. Example: [A done, B, C done, D] becomes B, D, A, C with the
    // heading count 2.
    for (const auto& c : commitments) {
        if (c.done != true)
            ordered.append(c);
    }
    const auto open = ordered.size();
    for (const auto& c : commitments) {
        if (c.done == true)
            ordered.append(c);
    }
    addHeading(L(QStringLiteral("Kto co obiecał")), int(open));
    for (const auto& c : ordered) {
        // The id is in the key, so two commitments with the same words differ, and done is in it
        // too, so toggling gives a new key.
        addBlock(qHashMulti(size_t(Part::commitment), c.id, hashOf(c.who), c.what, hashOf(c.due),
                     c.done == true, hashOf(c.area), hashOf(c.sources)),
            [this, c] { return commitmentBlock(c); });
    }
}

QWidget* ProjectStateContent::commitmentBlock(const ProjectState::Commitment& c) {
    const bool done = c.done == true;
    auto* line = row(14);
    auto titleFont = Theme::text(16);
    titleFont.setStrikeOut(done);
    line->addWidget(onFirstLine(
        new CommitmentTick(done, [this, id = c.id] { m_state.toggleCommitment(id, m_projectId); }),
        markOffset(titleFont, CheckBox::side)));

    auto* texts = column(3);
    // lead includes " — ", and its length is the range of the semibold format. Example: a
    // three-letter who gives a lead of 6 characters, so characters 0 to 5 are bold and the rest of
    // the title is not.
    const QString lead = c.who ? *c.who + QStringLiteral(" — ") : QString();
    auto* title = paragraph(lead + c.what, titleFont, done ? Theme::inkFaint() : Theme::ink());
    if (!lead.isEmpty()) {
        QTextCharFormat semibold;
        semibold.setFontWeight(int(Weight::semibold));
        title->setFormats({{0, int(lead.size()), semibold}});
    }
    texts->addWidget(title);

    auto* meta = row(10);
    // An empty due string is treated like an absent one, so no calendar mark is shown.
    if (c.due && !c.due->isEmpty()) {
        auto* due = row(4);
        due->addWidget(new SymbolView(QStringLiteral("calendar"), 12, Theme::coral()));
        due->addWidget(plainLabel(*c.due, Theme::text(12), Theme::coral()));
        meta->addLayout(due);
    }
    if (c.area)
        meta->addWidget(plainLabel(*c.area, Theme::text(12), Theme::inkFaint()));
    if (auto* links = sources(c.sources))
        meta->addWidget(links);
    meta->addStretch();
    texts->addLayout(meta);
    line->addLayout(texts, 1);
    return padded(line, 7, 7);
}

void ProjectStateContent::addDecisions(const QList<ProjectState::Decision>& decisions) {
    // Unlike commitments, the count here is the number of all decisions.
    addHeading(L(QStringLiteral("Decyzje")), int(decisions.size()));
    for (const auto& decision : decisions) {
        addBlock(qHashMulti(size_t(Part::decision), decision.text, hashOf(decision.area),
                     hashOf(decision.sources)),
            [this, decision] { return decisionBlock(decision); });
    }
}

QWidget* ProjectStateContent::decisionBlock(const ProjectState::Decision& decision) {
    const auto textFont = Theme::text(16);
    auto* line = row(12);
    line->addWidget(onFirstLine(
        new SymbolView(QStringLiteral("checkmark"), 12, Theme::coral()), markOffset(textFont, 12)));
    auto* texts = column(3);
    texts->addWidget(paragraph(decision.text, textFont, Theme::ink()));
    auto* meta = row(10);
    if (decision.area)
        meta->addWidget(plainLabel(*decision.area, Theme::text(12), Theme::inkFaint()));
    if (auto* links = sources(decision.sources))
        meta->addWidget(links);
    meta->addStretch();
    texts->addLayout(meta);
    line->addLayout(texts, 1);
    return padded(line, 6, 6);
}

void ProjectStateContent::addCosts(const ProjectState& s) {
    addHeading(L(QStringLiteral("Koszty")));
    for (const auto& cost : *s.costs) {
        // The amount is hashed as has_value plus value_or(0), so a missing amount and a zero one
        // get different keys.
        addBlock(qHashMulti(size_t(Part::cost), cost.item, cost.amount.has_value(),
                     cost.amount.value_or(0), hashOf(cost.currency), hashOf(cost.status),
                     hashOf(cost.sources)),
            [this, cost] { return costBlock(cost); });
    }
    // The total is computed from the whole state and captured as a formatted value, so its block
    // gets a new key only when that value changes.
    const auto total = Money::costTotal(s);
    addBlock(qHashMulti(size_t(Part::total), total), [this, total] {
        auto* line = row(8);
        // The caption wraps in a narrow window; the sum keeps its line.
        line->addWidget(plainLabel(L(QStringLiteral("Razem (wyceny, zaakceptowane, zapłacone)")),
                            font(), Theme::inkSoft(), true),
            1);
        line->addWidget(plainLabel(total, Theme::text(17, Weight::semibold), Theme::ink()));
        return padded(line, 10, 0);
    });
}

QWidget* ProjectStateContent::costBlock(const ProjectState::Cost& cost) {
    const auto itemFont = Theme::text(16);
    const auto amountFont = Theme::text(16, Weight::medium);
    auto* line = row(12);
    auto* texts = column(3);
    texts->addWidget(paragraph(cost.item, itemFont, Theme::ink()));
    if (auto* links = sources(cost.sources))
        texts->addWidget(links);
    line->addLayout(texts, 1);
    if (cost.status) {
        line->addWidget(onFirstLine(plainLabel(*cost.status, Theme::text(12), Theme::inkFaint()),
            baselineOffset(itemFont, Theme::text(12))));
    }
    auto* amount = plainLabel(Money::format(cost.amount, cost.currency), amountFont, Theme::ink());
    amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The right-aligned amount has a minimum width of 110, which lines the amounts up in one
    // column.
    amount->setMinimumWidth(110);
    line->addWidget(amount, 0, Qt::AlignTop);
    return padded(line, 8, 8, true);
}

void ProjectStateContent::addOpenQuestions(const QStringList& questions) {
    addHeading(L(QStringLiteral("Do ustalenia")), int(questions.size()));
    for (const auto& question : questions) {
        addBlock(qHashMulti(size_t(Part::question), question),
            [this, question] { return questionBlock(question); });
    }
}

QWidget* ProjectStateContent::questionBlock(const QString& question) {
    const auto textFont = Theme::text(15);
    // The dot sits on the baseline, then 3 points higher.
    const int dotTop = int(std::lround(QFontMetricsF(textFont).ascent())) - 6 - 3;
    auto* line = row(12);
    line->addWidget(onFirstLine(new Dot(6, Theme::coral()), dotTop));
    line->addWidget(paragraph(question, textFont, Theme::ink()), 1);
    return padded(line, 4, 4);
}

void ProjectStateContent::addPeople(const QList<ProjectState::Person>& people) {
    addHeading(L(QStringLiteral("Osoby")));
    // All people share one block whose key folds in every person, so a change to any card rebuilds
    // all of them.
    size_t key = size_t(Part::people);
    for (const auto& person : people)
        key = qHashMulti(key, person.name, hashOf(person.role), hashOf(person.contact));
    addBlock(key, [this, people] { return peopleBlock(people); });
}

QWidget* ProjectStateContent::peopleBlock(const QList<ProjectState::Person>& people) {
    auto* cards = new QWidget;
    // FlowRow places the cards 8 pixels apart and lays them out inside the cards widget.
    auto* flow = new FlowRow(8, cards);
    for (const auto& person : people) {
        auto* card = Backdrop::rounded(Theme::card(), 9);
        auto* lines = column(2, card);
        lines->setContentsMargins(12, 8, 12, 8);
        // A card wider than the page's column is narrowed to it: its lines end in "…". The
        // detail keeps its line when empty.
        lines->addWidget(
            new OneLineLabel(person.name, Theme::text(14, Weight::medium), Theme::ink()));
        QStringList details;
        if (person.role)
            details.append(*person.role);
        if (person.contact)
            details.append(*person.contact);
        // Example: a role and a contact show as "role · contact"; with neither, the line is empty.
        lines->addWidget(new OneLineLabel(
            details.join(QStringLiteral(" · ")), Theme::text(12), Theme::inkFaint()));
        flow->addWidget(card);
    }
    return cards;
}

void ProjectStateContent::addDate(const QString& updatedAt) {
    // updatedAt is shown exactly as stored, without any date formatting.
    addBlock(qHashMulti(size_t(Part::date), updatedAt), [updatedAt] {
        return spaced(plainLabel(L(QStringLiteral("Stan z {}"), {updatedAt}), Theme::text(12),
                          Theme::inkFaint()),
            16, 0);
    });
}

void ProjectStateContent::addHeading(const QString& title, std::optional<int> count) {
    // count.value_or(-1) makes a heading without a count differ from one that shows 0. The title
    // is upper-cased only when the heading is built, not in the key.
    addBlock(qHashMulti(size_t(Part::heading), title, count.value_or(-1)), [title, count] {
        auto* heading = row(8);
        heading->setContentsMargins(0, 28, 0, 8);
        heading->addWidget(
            plainLabel(title.toUpper(), Theme::display(11, Weight::bold, 1.8), Theme::inkFaint()));
        if (count)
            heading->addWidget(
                plainLabel(QString::number(*count), Theme::text(12), Theme::inkFaint()));
        heading->addStretch();
        return widgetWith(heading);
    });
}

QWidget* ProjectStateContent::sources(const std::optional<QList<ProjectState::Source>>& list) {
    // Returning nullptr for an absent or empty list lets each caller skip adding a links row.
    if (!list || list->isEmpty())
        return nullptr;
    auto* links = row(8);
    for (const auto& source : list->mid(0, kMaxSources)) {
        // A source without a label shows the localised default text.
        const auto text = QStringLiteral("↗ ") + source.label.value_or(L(QStringLiteral("źródło")));
        // Each link captures its own copy of the source and opens it through AppState::openSource.
        links->addWidget(new SourceLink(text, [this, source] { m_state.openSource(source); }));
    }
    links->addStretch();
    return widgetWith(links);
}
