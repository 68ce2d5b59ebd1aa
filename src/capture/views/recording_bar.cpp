/*
 * Builds the bar shown across the main window during a recording: a sidebar-coloured row with the
 * pulsing dot, the title and elapsed time, the source line and two buttons, with a 1-point line
 * below it. refresh keeps the bar in step with AppState.recording by setting its visibility, the
 * elapsed time and the source text. It runs once at construction and again on each
 * recordingChanged and levelChanged signal, so the bar appears and hides with the recording
 * without any outside call.
 */
#include "capture/views/recording_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "capture/views/recording_indicators.h"
#include "library/localization.h"
#include "look/bar_button.h"
#include "look/plain_text.h"
#include "look/theme.h"

namespace {

// Without autoFillBackground the palette's Window colour would not be painted, and the widget
// would stay transparent.
QWidget* filled(const QColor& color) {
    auto* widget = new QWidget;
    widget->setAutoFillBackground(true);
    auto palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    return widget;
}

} // namespace

// Both button lambdas capture the AppState by reference, so the state must outlive the bar.
RecordingBar::RecordingBar(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_elapsed(plainLabel({}, Theme::text(15, Theme::Weight::semibold), Theme::coral()))
    , m_source(plainLabel({}, Theme::text(12), Theme::inkSoft()))
    , m_screenshot(new BarButton(L("Zrzut ekranu"), QStringLiteral("camera.viewfinder"),
          QStringLiteral("Ctrl+Alt+S"), false, [&state] { state.captureScreen(); }))
    , m_stop(new BarButton(L("Zakończ"), QStringLiteral("stop.fill"), std::nullopt, true,
          [&state] { state.toggleNote(false); })) {
    setObjectName(QStringLiteral("recordingBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = filled(Theme::sidebar());
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(40, 12, 40, 12);
    row->setSpacing(12);
    row->addWidget(new PulsingDot, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(
        plainLabel(L("Nagrywanie"), Theme::text(15, Theme::Weight::semibold), Theme::ink()));
    title->addWidget(m_elapsed);
    title->addStretch();
    lines->addLayout(title);
    lines->addWidget(m_source);
    row->addLayout(lines);
    row->addStretch();
    row->addWidget(m_screenshot, 0, Qt::AlignVCenter);
    row->addWidget(m_stop, 0, Qt::AlignVCenter);
    column->addWidget(bar);

    auto* line = filled(Theme::line());
    line->setFixedHeight(1);
    column->addWidget(line);

    connect(&m_state, &AppState::recordingChanged, this, &RecordingBar::refresh);
    // The meter also carries the elapsed time and a late start of the system audio.
    connect(&m_state, &AppState::levelChanged, this, &RecordingBar::refresh);
    refresh();
}

QString RecordingBar::elapsedText() const {
    return m_elapsed->text();
}

QString RecordingBar::sourceText() const {
    return m_source->text();
}

void RecordingBar::refresh() {
    const auto& recording = m_state.recording;
    // The texts are updated even while the bar is hidden, so they are already current when it next
    // appears.
    setVisible(recording.isRecording);
    m_elapsed->setText(AppState::format(recording.elapsed));
    // The source line is chosen again on every refresh, so it changes as soon as
    // capturingSystemAudio flips during a run.
    m_source->setText(
        recording.capturingSystemAudio ? L("Mikrofon + dźwięk komputera") : L("Mikrofon"));
}
