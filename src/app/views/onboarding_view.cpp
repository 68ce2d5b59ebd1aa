/*
 * Implements the three-step first-run view: a welcome with microphone access, the AI choice and a
 * finish page, stacked under a header with a step indicator and above a status line for the
 * transcription model download. The view only shows state and calls the optional callbacks in
 * Actions. over() fills those callbacks against AppState and ModelDownloader and keeps the view's
 * AI mark, model status and microphone state in step with their changes. The constructor calls
 * each setter once so every widget starts from a consistent state; after that the setters may run
 * in any order.
 */
#include "app/views/onboarding_view.h"

#include <cmath>

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "app/model_downloader.h"
#include "appstate/app_state.h"
#include "capture/audio_recorder.h"
#include "library/background_pool.h"
#include "library/localization.h"
#include "library/when_finished.h"
#include "look/ai_icon.h"
#include "look/bar_button.h"
#include "look/ghost_button.h"
#include "look/hover_row.h"
#include "look/plain_text.h"
#include "look/symbol_view.h"
#include "look/theme.h"
#include "look/vessamoor_mark.h"

namespace {

// The system's green and orange on a dark background.
const QColor kGreen(48, 209, 88);
const QColor kOrange(255, 159, 10);

// The clamps on the step assume exactly this many pages in the stack.
constexpr int kStepCount = 3;
// The width of the sheet's column less the status line's symbol and retry button.
constexpr int kStatusTextRoom = 400;

// Three capsules, the current step's long and coral.
class StepIndicator : public QWidget {
public:
    // Holds a reference to the view's step and reads it on each paint; nothing notifies it, so
    // setStep() has to call update().
    explicit StepIndicator(const int& step)
        : m_step(step) {
        // One 18 px capsule and two 6 px ones with two 6 px gaps: 42 px in all.
        setFixedSize(18 + 2 * 6 + 2 * 6, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        qreal x = 0;
        for (int i = 0; i < kStepCount; ++i) {
            // A step out of range marks the nearest end: step 5 marks the last capsule.
            const bool current = i == std::clamp(m_step, 0, kStepCount - 1);
            const qreal width = current ? 18 : 6;
            painter.setBrush(current ? Theme::coral() : Theme::line());
            painter.drawRoundedRect(QRectF(x, 0, width, 6), 3, 3);
            // With the first step current the capsules span 0–18, 24–30 and 36–42.
            x += width + 6;
        }
    }

private:
    const int& m_step;
};

// A thin determinate progress bar in the accent colour.
class ProgressLine : public QWidget {
public:
    ProgressLine() { setFixedHeight(4); }

    void setValue(double value) {
        // Example: 1.3 is drawn as 1.0, and -0.2 as 0.
        m_value = std::clamp(value, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::line());
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
        painter.setBrush(Theme::coral());
        // Example: 0.5 on a 400 px bar fills the first 200 px.
        painter.drawRoundedRect(QRectF(0, 0, width() * m_value, height()), 2, 2);
    }

private:
    double m_value = 0;
};

// An AI option: outlined, coral while it is the chosen one.
class ChoiceRow : public HoverRow {
public:
    ChoiceRow(QWidget* content, std::function<void()> action)
        : HoverRow(content, std::move(action), QMargins(12, 13, 12, 13), nullptr) { }

    void setSelected(bool selected) {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(m_selected ? Theme::withOpacity(Theme::coral(), 0.5) : Theme::border(), 1));
        painter.setBrush(isHovering() ? Theme::hover() : Qt::transparent);
        // The half-pixel inset keeps the 1 px outline on whole pixels inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        paintFocusRing(painter, rect(), 10);
    }

private:
    bool m_selected = false;
};

QLabel* title(const QString& text) {
    return plainLabel(text, Theme::display(28, Theme::Weight::bold, -0.8), Theme::ink(), true);
}

QWidget* fixedWidth(QWidget* widget, int width) {
    auto* frame = new QWidget;
    frame->setFixedWidth(width);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget, 0, Qt::AlignCenter);
    return frame;
}

QWidget* choiceContent(QWidget* icon, const QString& heading, const QString& sub) {
    auto* content = new QWidget;
    // Lets clicks and hover pass through to the ChoiceRow underneath, which runs the action.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // The icon is centred in a 24 px frame, so the headings of all rows line up whatever each
    // icon's width.
    row->addWidget(fixedWidth(icon, 24), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(
        plainLabel(heading, Theme::text(16, Theme::Weight::semibold), Theme::ink(), true));
    texts->addWidget(plainLabel(sub, Theme::text(13), Theme::inkSoft(), true));
    row->addLayout(texts, 1);
    return content;
}

QWidget* tip(const QString& symbol, const QString& text) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(fixedWidth(new SymbolView(symbol, 16, Theme::coral()), 26));
    row->addWidget(plainLabel(text, Theme::text(16), Theme::ink(), true), 1);
    return line;
}

// A page of the step area: its rows from the top, the rest of the height left empty.
QVBoxLayout* page(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Pages of different heights all start at the top of the stack, whose minimum height is 300.
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

BarButton* primary(const QString& text, std::function<void()> action) {
    return new BarButton(
        text, QStringLiteral("arrow.right"), std::nullopt, true, std::move(action));
}

} // namespace

OnboardingView::OnboardingView(int step, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_actions(std::move(actions)) {
    // The page's colour on its own, the sheet's raised one inside a sheet.
    setAutoFillBackground(true);
    setFixedWidth(560);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(new VessamoorMark(16), 0, Qt::AlignVCenter);
    // The brand word is the same in every language.
    header->addWidget(plainLabel(QStringLiteral("vessamoor"),
                          Theme::display(17, Theme::Weight::bold, -0.5), Theme::ink()),
        0, Qt::AlignVCenter);
    header->addStretch();
    // Given the view's own m_step by reference, so it always paints the current step.
    m_indicator = new StepIndicator(m_step);
    header->addWidget(m_indicator, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(28);

    m_steps = new QStackedWidget;
    m_steps->setMinimumHeight(300);
    m_steps->addWidget(buildWelcome());
    m_steps->addWidget(buildAIChoice());
    m_steps->addWidget(buildFinish());
    column->addWidget(m_steps);
    column->addSpacing(18);
    column->addWidget(buildModelStatus());

    setMicGranted(false);
    // nullopt marks the "yes" row, since only AIMode::off marks the other.
    setAIMode(std::nullopt);
    setModelStatus({});
    setStep(step);
}

QWidget* OnboardingView::buildWelcome() {
    auto* widget = new QWidget;
    auto* layout = page(widget, 14);
    layout->addWidget(title(L(QStringLiteral("Nagrywasz — Vessamoor robi resztę"))));
    layout->addWidget(plainLabel(L(QStringLiteral("Rozmowy, notatki głosowe, maile i zrzuty "
                                                  "trafiają w jedno miejsce. Dostajesz "
                                                  "podsumowanie, zadania i porządek w tematach.")),
        Theme::text(16), Theme::inkSoft(), true));
    layout->addSpacing(8);

    m_micGrantedRow = new QWidget;
    auto* granted = new QHBoxLayout(m_micGrantedRow);
    granted->setContentsMargins(0, 0, 0, 0);
    granted->setSpacing(6);
    granted->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), 15, kGreen));
    m_micGrantedLabel = plainLabel(
        L(QStringLiteral("Mikrofon włączony")), Theme::text(15, Theme::Weight::semibold), kGreen);
    granted->addWidget(m_micGrantedLabel);
    granted->addStretch();
    layout->addWidget(m_micGrantedRow);
    // Shown only once the microphone is granted, in place of the allow and skip buttons.
    m_next = primary(L(QStringLiteral("Dalej")), [this] { setStep(aiChoice); });
    layout->addWidget(m_next, 0, Qt::AlignLeft);

    m_allowMic = primary(L(QStringLiteral("Zezwól na mikrofon")), [this] {
        if (!m_actions.requestMicrophone)
            return;
        // The answer comes later; the QPointer drops it when the view has been deleted by then.
        m_actions.requestMicrophone([view = QPointer(this)](bool granted) {
            if (!view)
                return;
            view->setMicGranted(granted);
            // A refusal stays on the welcome step with the allow and skip buttons still shown.
            if (granted)
                view->setStep(aiChoice);
        });
    });
    layout->addWidget(m_allowMic, 0, Qt::AlignLeft);
    m_skip = new GhostButton(
        L(QStringLiteral("Pomiń")), QString(), false, [this] { setStep(aiChoice); });
    layout->addWidget(m_skip, 0, Qt::AlignLeft);
    return widget;
}

QWidget* OnboardingView::buildAIChoice() {
    auto* widget = new QWidget;
    auto* layout = page(widget, 14);
    layout->addWidget(title(L(QStringLiteral("Czy AI może analizować nagrania?"))));
    layout->addWidget(plainLabel(L(QStringLiteral("Transkrypcja zawsze działa na tym komputerze. "
                                                  "To ustawienie decyduje o podsumowaniach i "
                                                  "zadaniach. Zmienisz je w każdym temacie "
                                                  "osobno.")),
        Theme::text(15), Theme::inkSoft(), true));

    // Records the mode through the callback and moves on; the highlight itself changes only when
    // the configuration comes back through setAIMode().
    const auto choose = [this](AIMode mode) {
        return [this, mode] {
            if (m_actions.chooseAIMode)
                m_actions.chooseAIMode(mode);
            setStep(finish);
        };
    };
    m_aiOn = new ChoiceRow(
        choiceContent(new SymbolView(QStringLiteral("sparkles"), 18, Theme::coral()),
            L(QStringLiteral("Tak — podsumowania, zadania, temat sam się dobiera")),
            L(QStringLiteral("Tekst nagrania trafia do Claude (chmura). Polecane."))),
        choose(AIMode::claude));
    m_aiOff = new ChoiceRow(
        choiceContent(
            new AIIcon(false, 18, Theme::withOpacity(Theme::coral(), 0.85), Theme::inkSoft()),
            L(QStringLiteral("Nie — wszystko zostaje na komputerze")),
            L(QStringLiteral("Tylko transkrypcja. Dobre np. dla danych pacjentów."))),
        choose(AIMode::off));
    layout->addWidget(m_aiOn);
    layout->addWidget(m_aiOff);
    return widget;
}

QWidget* OnboardingView::buildFinish() {
    auto* widget = new QWidget;
    auto* layout = page(widget, 16);
    layout->addWidget(title(L(QStringLiteral("Gotowe. Tak nagrywasz:"))));
    layout->addWidget(tip(QStringLiteral("keyboard"),
        L(QStringLiteral("Ctrl+Alt+N — w każdej aplikacji. Jeszcze raz, żeby zakończyć."))));
    layout->addWidget(tip(QStringLiteral("phone"),
        L(QStringLiteral("Telefon odebrany na komputerze nagrywa obie strony rozmowy."))));
    layout->addWidget(tip(QStringLiteral("iphone"),
        L(QStringLiteral("iPhone: otwórz Vessamoor, poproś o połączenie i zezwól na nie na "
                         "komputerze — to wszystko."))));
    layout->addSpacing(6);
    m_start = primary(L(QStringLiteral("Zaczynam")), [this] {
        // An empty done callback leaves the view on its last step.
        if (m_actions.done)
            m_actions.done();
    });
    layout->addWidget(m_start, 0, Qt::AlignLeft);
    return widget;
}

QWidget* OnboardingView::buildModelStatus() {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    m_readyIcon = new SymbolView(QStringLiteral("checkmark.circle"), 13, Theme::inkFaint());
    line->addWidget(m_readyIcon, 0, Qt::AlignVCenter);
    m_errorIcon = new SymbolView(QStringLiteral("exclamationmark.triangle"), 13, kOrange);
    line->addWidget(m_errorIcon, 0, Qt::AlignVCenter);
    m_statusText = plainLabel(QString(), Theme::text(13), Theme::inkFaint(), true);
    line->addWidget(m_statusText);
    m_retry = new GhostButton(L(QStringLiteral("Ponów")), QString(), false, [this] {
        if (m_actions.retryDownload)
            m_actions.retryDownload();
    });
    line->addWidget(m_retry, 0, Qt::AlignVCenter);
    line->addStretch();
    layout->addLayout(line);
    m_progressLine = new ProgressLine;
    layout->addWidget(m_progressLine);
    return widget;
}

void OnboardingView::setStep(int step) {
    m_step = step;
    // The page index is clamped, but m_step keeps the raw value, which the indicator clamps in
    // turn.
    m_steps->setCurrentIndex(std::clamp(step, 0, kStepCount - 1));
    m_indicator->update();
}

void OnboardingView::setMicGranted(bool granted) {
    m_micGranted = granted;
    m_micGrantedRow->setVisible(granted);
    m_next->setVisible(granted);
    m_allowMic->setVisible(!granted);
    m_skip->setVisible(!granted);
}

void OnboardingView::setAIMode(const std::optional<AIMode>& mode) {
    // nullopt compares unequal to AIMode::off, so both nullopt and claude mark the "yes" row.
    const bool off = mode == AIMode::off;
    static_cast<ChoiceRow*>(m_aiOn)->setSelected(!off);
    static_cast<ChoiceRow*>(m_aiOff)->setSelected(off);
}

AIMode OnboardingView::markedAIMode() const {
    // Read back from the highlight: any row other than "no" counts as claude.
    return static_cast<ChoiceRow*>(m_aiOff)->isSelected() ? AIMode::off : AIMode::claude;
}

void OnboardingView::setModelStatus(const ModelStatus& status) {
    // Ready needs the model installed and no download running; an error counts only when not
    // ready; every other case, including a download not started, shows as downloading.
    const bool ready = status.installed && !status.running;
    const bool failed = !ready && status.error;
    const bool downloading = !ready && !failed;
    m_readyIcon->setVisible(ready);
    m_errorIcon->setVisible(failed);
    m_retry->setVisible(failed);
    m_progressLine->setVisible(downloading);
    if (ready) {
        m_statusText->setText(L(QStringLiteral("Transkrypcja gotowa")));
    } else if (failed) {
        m_statusText->setText(
            L(QStringLiteral("Nie udało się pobrać modelu: {}"), {*status.error}));
    } else {
        // Floored, so a progress of 0.999 shows 99% and 100% appears only at exactly 1.
        const auto percent = int(std::floor(status.progress * 100));
        // SI units with one decimal: 1 600 000 000 bytes read as "1.6 GB" in an English locale.
        const auto size
            = UILang::locale().formattedDataSize(status.size, 1, QLocale::DataSizeSIFormat);
        m_statusText->setText(
            L(QStringLiteral("Pobieram model transkrypcji ({}, jednorazowo)… {}%"),
                {size, QString::number(percent)}));
        static_cast<ProgressLine*>(m_progressLine)->setValue(status.progress);
    }
    auto palette = m_statusText->palette();
    palette.setColor(QPalette::WindowText, failed ? kOrange : Theme::inkFaint());
    m_statusText->setPalette(palette);
    // One line while it fits beside the retry button; a long error wraps in the room left.
    const QFontMetrics metrics(m_statusText->font());
    // The extra pixel keeps a text that fits on one line: a 250 px text gets 251 px, while a 600
    // px error gets 400 px and wraps.
    m_statusText->setMinimumWidth(
        std::min(metrics.horizontalAdvance(m_statusText->text()) + 1, kStatusTextRoom));
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Through over(), showing the view is what starts the model download when no model is
    // installed.
    if (m_actions.shown)
        m_actions.shown();
}

OnboardingView* OnboardingView::over(AppState& state, ModelDownloader& model, int step,
    std::function<void()> done, QWidget* parent) {
    // Asking the sound server can wait on it: never on the GUI thread.
    const auto askMicrophone = [](QObject* context, std::function<void(bool)> answer) {
        whenFinished(QtConcurrent::run(BackgroundPool::instance(), &AudioRecorder::hasMicAccess),
            context, [answer = std::move(answer)](bool granted) { answer(granted); });
    };
    // Made with empty actions and filled right after, because the callbacks need the view's own
    // pointer; nothing in the constructor calls them.
    auto* view = new OnboardingView(step, {}, parent);
    // Positional: these lambdas must stay in the order of Actions' members: shown, the microphone
    // request, the AI choice, retry and done.
    view->m_actions = {
        [&state, &model] {
            if (!ModelDownloader::isInstalled(state.config))
                model.start(state.config.whisperModelPath());
        },
        [view, askMicrophone](
            std::function<void(bool)> answer) { askMicrophone(view, std::move(answer)); },
        [&state](AIMode mode) { state.updateConfig([mode](AppConfig& c) { c.aiMode = mode; }); },
        [&state, &model] { model.start(state.config.whisperModelPath()); },
        std::move(done),
    };

    const auto followModel = [view, &state, &model] {
        // Positional again: installed, running, progress, error, size.
        view->setModelStatus({ModelDownloader::isInstalled(state.config), model.running(),
            model.progress(), model.error(), model.modelSize()});
    };
    // A configuration change also refreshes the model status, since whether the model counts as
    // installed is judged from the configuration.
    const auto followConfig = [view, &state, followModel] {
        view->setAIMode(state.config.aiMode);
        followModel();
    };
    connect(&model, &ModelDownloader::changed, view, followModel);
    connect(&state, &AppState::configChanged, view, followConfig);
    // Brings the AI mark and the model status up to date before the view is shown.
    followConfig();
    // Asked once at creation, so a microphone already usable shows "Dalej" instead of the allow
    // and skip buttons.
    askMicrophone(view, [view](bool granted) { view->setMicGranted(granted); });
    return view;
}
