/*
 * Shows a pending proposal as a bordered card: a header with the change count and accept/reject
 * buttons, a body rebuilt from scratch, and a fold toggle. Everything that depends on the proposal
 * or on m_showAll is produced in rebuild. setProposal and setShowAllChanges call it only when
 * their value actually differs, so repeated equal calls redraw nothing. Accept and reject act
 * through AppState by project id; the card then changes only when the caller passes a new
 * proposal. The static helpers mark, visibleChanges and basedOnLine serve both the drawing and the
 * query methods, so those report what is drawn.
 */
#include "projectstate/views/proposal_review.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/one_line_label.h"
#include "look/paragraph.h"
#include "look/plain_text.h"
#include "look/text_button.h"
#include "look/theme.h"
#include "look/vessamoor_mark.h"

namespace {

// The most item titles the based-on line names before it switches to a count.
constexpr qsizetype kNamedSources = 4;

// Mark for a change with no type or an unknown one.
const QString bullet = QStringLiteral("•");

QList<StateProposal::Change> changesOf(const StateProposal& proposal) {
    // A proposal without a changes list counts as having no changes: count 0 and no toggle.
    return proposal.changes.value_or(QList<StateProposal::Change>{});
}

// A change: its mark in a narrow column, then its text as the AI wrote it.
QWidget* changeRow(const StateProposal::Change& change) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const auto font = Theme::text(14);
    auto* mark = plainLabel(ProposalReview::mark(change.type), font, Theme::coral());
    // The fixed width keeps the texts aligned whether the mark is one character such as "!" or two
    // such as "zł".
    mark->setFixedWidth(14);
    mark->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(new Paragraph(change.text, font, Theme::ink()), 1);
    return row;
}

} // namespace

ProposalReview::ProposalReview(AppState& state, const QString& projectId, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_projectId(projectId) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 18, 18, 18);
    outer->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new VessamoorMark(16));
    // Gives way to the buttons in a narrow window.
    head->addWidget(new OneLineLabel(L(QStringLiteral("Proponowane zmiany stanu")),
        Theme::display(16, Theme::Weight::bold), Theme::ink()));
    m_count = plainLabel({}, Theme::text(15), Theme::inkFaint());
    head->addWidget(m_count);
    head->addStretch(1);
    head->addWidget(new GhostButton(
        L(QStringLiteral("Odrzuć")), {}, false, [this] { m_state.rejectProposal(m_projectId); }));
    head->addWidget(new GhostButton(L(QStringLiteral("Zatwierdź")), QStringLiteral("checkmark"),
        true, [this] { m_state.acceptProposal(m_projectId); }));
    outer->addLayout(head);

    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    outer->addLayout(m_body);

    // Titled and shown or hidden by rebuild; the constructor gives it no title.
    m_toggle = new TextButton(
        {}, Theme::text(13), Theme::inkSoft(), [this] { setShowAllChanges(!m_showAll); });
    outer->addWidget(m_toggle, 0, Qt::AlignLeft);
    // Sets the count, body and toggle for the default proposal, before any setProposal call.
    rebuild();
}

void ProposalReview::setProposal(const StateProposal& proposal) {
    if (proposal == m_proposal)
        return;
    m_proposal = proposal;
    rebuild();
}

void ProposalReview::setShowAllChanges(bool showAll) {
    if (showAll == m_showAll)
        return;
    m_showAll = showAll;
    rebuild();
}

QStringList ProposalReview::changeTexts() const {
    QStringList texts;
    // Uses the same selection as rebuild, so the texts match the rows on screen.
    for (const auto& change : visibleChanges(changesOf(m_proposal), m_showAll))
        texts.append(change.text);
    return texts;
}

QString ProposalReview::countText() const {
    return m_count->text();
}

std::optional<QString> ProposalReview::basedOnText() const {
    // An absent list and an empty one both mean no based-on line.
    if (!m_proposal.basedOn || m_proposal.basedOn->isEmpty())
        return std::nullopt;
    return basedOnLine(m_state, *m_proposal.basedOn);
}

std::optional<QString> ProposalReview::toggleText() const {
    // isHidden reflects rebuild's own setVisible call even while the whole review is hidden,
    // whereas isVisible would depend on the parents.
    if (m_toggle->isHidden())
        return std::nullopt;
    return m_toggle->title();
}

QString ProposalReview::mark(const std::optional<QString>& type) {
    static const QHash<QString, QString> marks{
        {QStringLiteral("decision"), QStringLiteral("✓")},
        {QStringLiteral("commitment"), QStringLiteral("→")},
        {QStringLiteral("cost"), QStringLiteral("zł")},
        {QStringLiteral("conflict"), QStringLiteral("!")},
        {QStringLiteral("question"), QStringLiteral("?")},
        {QStringLiteral("person"), QStringLiteral("@")},
    };
    return type ? marks.value(*type, bullet) : bullet;
}

QList<StateProposal::Change> ProposalReview::visibleChanges(
    const QList<StateProposal::Change>& changes, bool showAll) {
    // With 8 changes folded, the first 6 are listed; with 6 or fewer, all are listed and rebuild
    // hides the toggle.
    if (showAll || changes.size() <= foldedCount)
        return changes;
    return changes.first(foldedCount);
}

QString ProposalReview::basedOnLine(const AppState& state, const QStringList& itemIds) {
    QStringList titles;
    for (const auto& id : itemIds) {
        // The loop stops once four titles are found. Ids with no loaded item are skipped and do
        // not count toward the four. For ids a–f with b unknown, the titles are a, c, d and e, and
        // the tail reads " i 2 innych" (6 − 4).
        if (titles.size() == kNamedSources)
            break;
        if (const auto found = state.item(id))
            titles.append(found->distinctTitle());
    }
    auto line = L(QStringLiteral("Na podstawie: ")) + titles.join(QStringLiteral(", "));
    // The remainder counts ids, found or not: the run was based on all of them.
    if (itemIds.size() > kNamedSources)
        line += QStringLiteral(" i ") + QString::number(itemIds.size() - kNamedSources)
            + QStringLiteral(" innych");
    return line;
}

void ProposalReview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::withOpacity(Theme::coral(), 0.4), 1));
    painter.setBrush(Theme::card());
    // The half-pixel inset puts the 1 px border fully inside the widget, so its edges are not cut
    // off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void ProposalReview::rebuild() {
    // takeAt(0) empties the body until it returns null. Widgets are hidden at once, deleted later
    // by the event loop, and the layout items are freed here.
    while (auto* entry = m_body->takeAt(0)) {
        if (auto* widget = entry->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete entry;
    }
    const auto changes = changesOf(m_proposal);
    // The count covers all changes, not just the listed ones.
    m_count->setText(QString::number(changes.size()));
    if (const auto line = basedOnText())
        m_body->addWidget(new Paragraph(*line, Theme::text(12), Theme::inkFaint()));
    for (const auto& change : visibleChanges(changes, m_showAll))
        m_body->addWidget(changeRow(change));

    // When there are 6 changes or fewer, the toggle is hidden even if m_showAll is true; the
    // unfolded choice stays for the next proposal. The folded title carries the total, e.g. 8 for
    // eight changes.
    const bool folds = changes.size() > foldedCount;
    m_toggle->setTitle(m_showAll
            ? L(QStringLiteral("Zwiń"))
            : L(QStringLiteral("Pokaż wszystkie ({})"), {QString::number(changes.size())}));
    m_toggle->setVisible(folds);
}
