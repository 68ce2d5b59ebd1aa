/*
 * The Ask bar's widgets mirror the ask entry that AppState keeps for this scope under askKey. The
 * bar stores no answer of its own, so every bar of a scope shows the same entry. send() passes the
 * question to AppState. follow() runs on every asksChanged and shows the question, the running
 * note, or the answer with its clear button. followTrailing() switches between spinner and send
 * button, and also runs on every keystroke.
 */
#include "mainwindow/ask_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/plain_text.h"
#include "look/scroll_into_view.h"
#include "look/spinner.h"
#include "look/symbol_view.h"
#include "look/text_button.h"
#include "look/theme.h"
#include "mainwindow/answer_text.h"

AskBar::AskBar(AppState& state, const Nav& scope, const QString& placeholder, QWidget* parent)
    : FieldBox(Theme::accent(), parent)
    , m_state(state)
    , m_scope(scope) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* input = new QHBoxLayout;
    input->setSpacing(8);
    input->addWidget(new SymbolView(QStringLiteral("sparkles"), 14, Theme::accent()));
    m_field = plainField(placeholder);
    watch(m_field);
    input->addWidget(m_field, 1);
    m_spinner = new Spinner(Theme::inkSoft(), 14);
    input->addWidget(m_spinner);
    m_send = new SymbolButton(
        QStringLiteral("arrow.up.circle.fill"), 20, Theme::accent(), [this] { send(); });
    input->addWidget(m_send);
    column->addLayout(input);

    m_answerBlock = new QWidget;
    auto* answer = new QVBoxLayout(m_answerBlock);
    answer->setContentsMargins(0, 4, 0, 0);
    answer->setSpacing(6);
    m_question = plainLabel({}, Theme::text(12, Theme::Weight::semibold), Theme::inkSoft(), true);
    answer->addWidget(m_question);
    m_running = plainLabel(
        L(QStringLiteral("Claude przegląda materiały…")), Theme::text(15), Theme::inkFaint(), true);
    answer->addWidget(m_running);
    m_answer = new AnswerText(state);
    answer->addWidget(m_answer);
    m_clear = new TextButton(L(QStringLiteral("Wyczyść")), Theme::text(12), Theme::inkFaint(),
        [this] { m_state.clearAsk(m_scope); });
    answer->addWidget(m_clear, 0, Qt::AlignLeft);
    column->addWidget(m_answerBlock);

    connect(m_field, &QLineEdit::returnPressed, this, &AskBar::send);
    connect(m_field, &QLineEdit::textChanged, this, &AskBar::followTrailing);
    connect(&state, &AppState::asksChanged, this, &AskBar::follow);
    // Only the home-scope bar answers a focus request, so bars on other pages stay put.
    connect(&state, &AppState::askFocusRequested, this, [this] {
        if (m_scope.kind != Nav::Kind::home)
            return;
        m_field->setFocus(Qt::ShortcutFocusReason);
        scrollIntoView(m_field);
    });
    // Syncs at once, so an entry already under way for this scope shows in a newly built bar.
    follow();
}

void AskBar::send() {
    // Nothing but blanks, line breaks included: nothing is asked and the field keeps its text.
    if (m_field->text().trimmed().isEmpty())
        return;
    // The untrimmed text is sent. Trimming only decides whether anything is sent.
    m_state.ask(m_field->text(), m_scope);
    m_field->clear();
}

void AskBar::follow() {
    const auto found = m_state.processing.asks.constFind(AppState::askKey(m_scope));
    const bool exists = found != m_state.processing.asks.cend();
    // With no entry for the scope, the whole answer block, question included, is hidden.
    m_answerBlock->setVisible(exists);
    if (exists) {
        m_question->setText(found->question);
        m_running->setVisible(found->running);
        // A finished entry with no answer shows only its question: the running note, answer and
        // clear button all stay hidden.
        const bool answered = !found->running && found->answer.has_value();
        if (answered)
            m_answer->setAnswer(*found->answer);
        m_answer->setVisible(answered);
        m_clear->setVisible(answered);
    }
    followTrailing();
}

void AskBar::followTrailing() {
    const auto found = m_state.processing.asks.constFind(AppState::askKey(m_scope));
    const bool running = found != m_state.processing.asks.cend() && found->running;
    m_spinner->setVisible(running);
    // The send button is hidden while running or when the field is empty. Blank text still shows
    // it, and send() then ignores the press.
    m_send->setVisible(!running && !m_field->text().isEmpty());
}
