/*
 * Builds the mini recorder: a fixed 300×44 capsule with the elapsed time, a level meter and
 * screenshot and stop buttons, hosted in a FloatingPanel. The view updates its label and meter on
 * each levelChanged or recordingChanged signal. MiniRecorder checks visibility again on
 * recordingChanged and whenever the application's state changes. It shows the panel only while a
 * recording runs and the application is not the active one.
 */
#include "capture/views/mini_recorder.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "appstate/app_state.h"
#include "capture/views/floating_panel.h"
#include "capture/views/recording_indicators.h"
#include "library/localization.h"
#include "look/hover_button.h"
#include "look/icons.h"
#include "look/plain_text.h"
#include "look/theme.h"

namespace {

constexpr QSize kSize{300, 44};

// A small filled button with a white symbol, in the colour that says what it does.
class TintedIconButton : public HoverButton {
public:
    TintedIconButton(
        const QString& icon, const QString& help, const QColor& tint, std::function<void()> action)
        : HoverButton(std::move(action))
        , m_icon(icon)
        , m_tint(tint) {
        setToolTip(help);
        setAccessibleName(help);
        setFixedSize(30, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // On hover the fill drops to 85% opacity. The white symbol is drawn at the button's label
        // opacity.
        painter.setBrush(Theme::withOpacity(m_tint, isHovering() ? 0.85 : 1.0));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setOpacity(labelOpacity());
        Icons::paint(painter, QRectF(rect()), m_icon, 12, Qt::white);
    }

private:
    QString m_icon;
    QColor m_tint;
};

} // namespace

// The button lambdas capture the AppState by reference, so the state must outlive this view.
MiniRecorderView::MiniRecorderView(AppState& state, QWidget* parent)
    : WindowDragArea(parent)
    , m_state(state)
    , m_elapsed(new QLabel)
    , m_meter(new LevelMeterView(8))
    , m_screenshot(new TintedIconButton(QStringLiteral("camera.viewfinder"),
          L("Zrzut okna (Ctrl+Alt+S)"), Theme::coral(), [&state] { state.captureScreen(); }))
    , m_stop(new TintedIconButton(QStringLiteral("stop.fill"), L("Zakończ notatkę (Ctrl+Alt+N)"),
          Theme::systemRed(), [&state] { state.toggleNote(false); })) {
    setObjectName(QStringLiteral("miniRecorder"));
    setFixedSize(kSize);
    // A fixed-width font keeps each digit the same width, so the capsule's row does not shift as
    // the time ticks.
    auto font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    m_elapsed->setFont(font);
    auto palette = m_elapsed->palette();
    palette.setColor(QPalette::WindowText, Theme::ink());
    m_elapsed->setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    row->addWidget(new PulsingDot, 0, Qt::AlignVCenter);
    row->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    row->addWidget(m_meter, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addSpacing(4);
    row->addWidget(m_screenshot, 0, Qt::AlignVCenter);
    row->addWidget(m_stop, 0, Qt::AlignVCenter);

    connect(&m_state, &AppState::levelChanged, this, &MiniRecorderView::refresh);
    connect(&m_state, &AppState::recordingChanged, this, &MiniRecorderView::refresh);
    refresh();
}

QString MiniRecorderView::elapsedText() const {
    return m_elapsed->text();
}

void MiniRecorderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives fully round ends: 43 / 2 = 21.5 for the inset capsule.
    const qreal radius = capsule.height() / 2;
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::withOpacity(Theme::card(), 0.96));
    painter.drawRoundedRect(capsule, radius, radius);
}

void MiniRecorderView::refresh() {
    m_elapsed->setText(AppState::format(m_state.recording.elapsed));
    m_meter->setLevel(m_state.recording.level);
}

MiniRecorder::MiniRecorder(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_view(new MiniRecorderView(state))
    , m_panel(new FloatingPanel(m_view)) {
    // The panel is placed only here. Later showing and hiding do not move it, so a position the
    // user drags it to stays.
    m_panel->placeTopCentre();
    const auto follow
        = [this] { update(QGuiApplication::applicationState() == Qt::ApplicationActive); };
    connect(&m_state, &AppState::recordingChanged, this, follow);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, follow);
}

FloatingPanel* MiniRecorder::panel() const {
    return m_panel;
}

MiniRecorder::~MiniRecorder() {
    // The panel is created without a parent, so this object deletes it. If the panel was already
    // destroyed, the QPointer is null and deleting null does nothing.
    delete m_panel;
}

void MiniRecorder::update(bool applicationActive) {
    // The QPointer becomes null if the panel was destroyed elsewhere; this check prevents using a
    // dead window.
    if (!m_panel)
        return;
    m_panel->setVisible(m_state.recording.isRecording && !applicationActive);
}
