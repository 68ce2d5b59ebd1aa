/*
 * Builds a project's state section as one fixed column of parts (header, running line, error line,
 * proposal review, queue banner, content, empty prompt), all created once in the constructor.
 * After that, follow only shows, hides or re-texts them from AppState's projectStates entry for
 * this project id. It runs once at construction and again on each of the three AppState signals,
 * so what is visible always comes from the current state and not from the order of events. The
 * buttons never touch the widgets themselves: they call an AppState operation with the project id,
 * and the signal that follows brings follow round again. The prompt paragraph is the one part that
 * gets replaced rather than reused.
 */
#include "projectstate/views/project_state_section.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/paragraph.h"
#include "look/plain_text.h"
#include "look/section_title.h"
#include "look/spinner.h"
#include "look/symbol_view.h"
#include "look/text_button.h"
#include "look/theme.h"
#include "projectstate/views/project_state_content.h"
#include "projectstate/views/proposal_review.h"

namespace {

// A rounded card filled with Theme.card around its content.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // No pen, so the card has no border: only the fill with corners of radius 10 over the whole
    // widget.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::card());
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Holds `content` with the given space below it.
QWidget* spacedBelow(QWidget* content, int below) {
    // The gap is the holder's bottom margin, so hiding the holder also removes the gap below it.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, below);
    layout->addWidget(content);
    return holder;
}

} // namespace

ProjectStateSection::ProjectStateSection(AppState& state, const QString& projectId, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_projectId(projectId) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the title, and "Odbuduj" standing on the title's baseline at the trailing end.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new SectionTitle(L(QStringLiteral("Stan tematu")));
    header->addWidget(title, 1);
    m_rebuild = new TextButton(L(QStringLiteral("Odbuduj")), Theme::text(13), Theme::inkFaint(),
        [this] { m_state.rebuildState(m_projectId); });
    setPlainToolTip(
        m_rebuild, L(QStringLiteral("Złóż stan od nowa ze wszystkich materiałów tematu")));
    auto* rebuildHolder = new QVBoxLayout;
    // The bottom margin is the difference of the two baselines, and the stretch above pushes the
    // button down onto it. For example, with the title's baseline 9 px above its bottom and the
    // button's 4 px, a margin of 5 puts both baselines on one line.
    rebuildHolder->setContentsMargins(
        0, 0, 0, title->baselineFromBottom() - m_rebuild->baselineFromBottom());
    rebuildHolder->addStretch(1);
    rebuildHolder->addWidget(m_rebuild);
    header->addLayout(rebuildHolder);
    column->addLayout(header);

    auto* runningText = plainLabel(L(QStringLiteral("Claude składa stan tematu z materiałów…")),
        Theme::text(14), Theme::inkSoft(), true);
    // The empty icon means the running line shows only the spinner before its text.
    m_running = spacedBelow(info({}, true, runningText), 12);
    column->addWidget(m_running);

    m_error = new QWidget;
    auto* errorRow = new QHBoxLayout(m_error);
    errorRow->setContentsMargins(0, 0, 0, 0);
    // Starts empty; follow fills it only while an error is stored for the project.
    m_errorText = plainLabel({}, Theme::text(14), Theme::inkSoft(), true);
    errorRow->addWidget(
        spacedBelow(info(QStringLiteral("exclamationmark.triangle"), false, m_errorText), 12), 1);
    errorRow->addWidget(
        new GhostButton(L(QStringLiteral("Ponów")), QStringLiteral("arrow.clockwise"), false,
            [this] { m_state.retryState(m_projectId); }),
        0, Qt::AlignTop);
    column->addWidget(m_error);

    // Created once and reused; follow hands it each pending proposal, and the holder from
    // spacedBelow is what gets hidden.
    m_review = new ProposalReview(state, projectId);
    column->addWidget(spacedBelow(m_review, 18));

    m_banner = new QWidget;
    auto* bannerOuter = new QVBoxLayout(m_banner);
    bannerOuter->setContentsMargins(0, 0, 0, 14);
    auto* card = new Card;
    auto* bannerRow = new QHBoxLayout(card);
    bannerRow->setContentsMargins(14, 14, 14, 14);
    bannerRow->setSpacing(12);
    bannerRow->addWidget(new SymbolView(QStringLiteral("tray.full"), 14, Theme::inkSoft()));
    m_bannerText = plainLabel({}, Theme::text(14), Theme::inkSoft(), true);
    bannerRow->addWidget(m_bannerText, 1);
    bannerRow->addWidget(new GhostButton(L(QStringLiteral("Zaktualizuj stan")),
        QStringLiteral("sparkles"), true, [this] { m_state.runQueuedIfIdle(m_projectId); }));
    bannerOuter->addWidget(card);
    column->addWidget(m_banner);

    // The content follows AppState on its own; the section only decides whether it is visible.
    m_content = new ProjectStateContent(state, projectId);
    column->addWidget(m_content);

    m_prompt = new QWidget;
    m_promptLayout = new QVBoxLayout(m_prompt);
    m_promptLayout->setContentsMargins(0, 0, 0, 0);
    m_promptLayout->setSpacing(12);
    m_build = new GhostButton(L(QStringLiteral("Zbuduj stan tematu")), QStringLiteral("sparkles"),
        true, [this] { m_state.rebuildState(m_projectId); });
    m_promptLayout->addWidget(m_build, 0, Qt::AlignLeft);
    column->addWidget(m_prompt);

    // The three signals all lead to follow. The direct call below sets the visibility of every
    // part before the section is first shown.
    connect(&state, &AppState::projectStatesChanged, this, &ProjectStateSection::follow);
    connect(&state, &AppState::itemsChanged, this, &ProjectStateSection::follow);
    connect(&state, &AppState::configChanged, this, &ProjectStateSection::follow);
    follow();
}

QString ProjectStateSection::queueSentence(int count) {
    // The count goes into the {} placeholder as decimal text, so 3 gives a sentence starting with
    // "3".
    return L(QStringLiteral("{} nowych materiałów od ostatniej aktualizacji stanu."), count,
        {QString::number(count)});
}

int ProjectStateSection::analysedCount() const {
    // Counts sessions of this project whose status is done. std::as_const keeps the loop from
    // detaching the shared Qt container.
    int count = 0;
    for (const auto& item : std::as_const(m_state.sessions)) {
        if (item.meta.projectId == m_projectId && item.status == SessionStatus::done)
            ++count;
    }
    return count;
}

QString ProjectStateSection::errorText() const {
    return m_errorText->text();
}

QString ProjectStateSection::queueBannerText() const {
    return m_bannerText->text();
}

QString ProjectStateSection::emptyPromptText() const {
    // Empty until follow has shown the prompt at least once, since m_promptText stays null until
    // then.
    return m_promptText ? m_promptText->text() : QString();
}

// The spinner comes before the symbol when both are asked for, and the text takes all remaining
// width.
QWidget* ProjectStateSection::info(const QString& icon, bool spinner, QLabel* text) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (spinner)
        row->addWidget(new Spinner(Theme::inkSoft(), 14));
    if (!icon.isEmpty())
        row->addWidget(new SymbolView(icon, 14, Theme::systemOrange()));
    row->addWidget(text, 1);
    return line;
}

// The error line depends only on a stored error, so it can show together with the running line or
// the proposal.
void ProjectStateSection::follow() {
    const auto& states = m_state.projectStates;
    const bool hasState = states.states.contains(m_projectId);
    const auto proposal = states.proposals.constFind(m_projectId);
    const bool pending = proposal != states.proposals.cend();
    const bool running = states.running.contains(m_projectId);
    const auto error = states.errors.constFind(m_projectId);
    const int queued = states.queueCounts.value(m_projectId, 0);

    m_rebuild->setVisible(hasState && !running);
    m_running->setVisible(running);

    // Shown as stored: the run's message is already in the interface language.
    m_error->setVisible(error != states.errors.cend());
    if (error != states.errors.cend())
        m_errorText->setText(*error);

    // Only a pending proposal is passed on. When none is pending, the review keeps its last
    // proposal but stays hidden, and setProposal skips the rebuild when the same proposal comes
    // again.
    if (pending)
        m_review->setProposal(*proposal);
    m_review->parentWidget()->setVisible(pending);

    // The banner needs an existing state and an idle project. With 3 queued items, a state and no
    // proposal or run, it shows the sentence for 3; once a proposal is pending it hides, whatever
    // the count.
    const bool banner = queued > 0 && hasState && !pending && !running;
    m_banner->setVisible(banner);
    // The text is set only while the banner shows, so queueBannerText of a hidden banner returns
    // the last sentence shown.
    if (banner)
        m_bannerText->setText(queueSentence(queued));

    m_content->setVisible(hasState);

    // The prompt appears only when there is no state, no run and no proposal, i.e. when nothing
    // else in the section speaks for the project.
    const bool prompt = !hasState && !running && !pending;
    m_prompt->setVisible(prompt);
    // When the prompt is hidden, its text and build button are left as they were.
    if (!prompt)
        return;
    const int analysed = analysedCount();
    const auto text = analysed > 0
        ? L(QStringLiteral("Masz {} przeanalizowanych materiałów. Złóż z nich jeden stan tematu: "
                           "obszary, decyzje, zobowiązania, koszty i sprzeczności."),
            analysed, {QString::number(analysed)})
        : L(QStringLiteral("Dodaj materiały — nagrania rozmów, maile (.eml), zdjęcia, pliki — a "
                           "Vessamoor złoży z nich jeden obraz: co ustalone, kto co obiecał, ile "
                           "kosztuje."));
    // The paragraph is rebuilt only when its text changes. Deleting the old widget takes it out of
    // the layout, and inserting at index 0 keeps the new one above the build button.
    if (!m_promptText || m_promptText->text() != text) {
        delete m_promptText;
        m_promptText = new Paragraph(text, Theme::text(16), Theme::inkSoft());
        m_promptLayout->insertWidget(0, m_promptText);
    }
    // With no analysed material, the prompt asks for materials and offers no build button.
    m_build->setVisible(analysed >= 1);
}
