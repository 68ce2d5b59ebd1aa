/*
 * Draws two views of the running recording from AppState: a card with a row of bars for recent
 * sound levels, and a strip of screenshot thumbnails with their count or a hint. LiveWaveform
 * repaints on each levelChanged signal and draws the newest m_bars entries of the level history.
 * LiveScreens rebuilds its whole strip from recording.liveScreens on each recordingChanged or
 * itemsChanged signal. A Thumbnail loads its image only once, when it is built, so a file still
 * being written shows a spinner until a later rebuild creates a new Thumbnail for it.
 */
#include "capture/views/live_recording.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/plain_text.h"
#include "look/spinner.h"
#include "look/theme.h"

namespace {

// kLevelArea is the height of the bar area in points. kFloor is the lowest level a bar is drawn
// at, so a silent bar still shows.
constexpr int kLevelArea = 44;
constexpr qreal kFloor = 0.12;

QLabel* heading(const QString& text) {
    return plainLabel(text, Theme::display(17, Theme::Weight::bold), Theme::ink());
}

// One screenshot 110 points high; a placeholder while its file is still being written.
class Thumbnail : public QWidget {
public:
    explicit Thumbnail(const QString& path)
        : m_image(path) {
        const int height = 110;
        // The width follows the image's aspect ratio with integer division. A 1600×900 image
        // becomes 1600*110/900 = 195 points wide. A missing image, or one with zero height, gets
        // 165, a 3:2 box.
        const int width = m_image.isNull() || m_image.height() == 0
            ? height * 3 / 2
            : m_image.width() * height / m_image.height();
        setFixedSize(width, height);
        if (m_image.isNull()) { // still being written: a spinner until the strip is redrawn
            auto* spinner = new Spinner(Theme::inkFaint(), 16, this);
            spinner->move((width - spinner->sizeHint().width()) / 2,
                (height - spinner->sizeHint().height()) / 2);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The half-point inset keeps the 1-point border inside the widget's edges.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_image.isNull()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::hover());
            painter.drawRoundedRect(frame, 4, 4);
            return;
        }
        QPainterPath clip;
        clip.addRoundedRect(frame, 4, 4);
        painter.setClipPath(clip);
        painter.drawImage(frame, m_image);
        // Clipping is turned off before the border is stroked, so the rounded clip does not cut
        // off the outer half of the line.
        painter.setClipping(false);
        painter.setPen(QPen(Theme::border(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 4, 4);
    }

private:
    QImage m_image;
};

} // namespace

LiveWaveform::LiveWaveform(AppState& state, int bars, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_bars(std::max(bars, 0)) {
    setObjectName(QStringLiteral("liveWaveform"));
    auto* column = new QVBoxLayout(this);
    // The large bottom margin keeps the heading clear of the bars. paintEvent draws the bars in
    // the 44 points that sit 18 points above the bottom edge, and 14 more points separate them
    // from the heading.
    column->setContentsMargins(20, 18, 20, 18 + kLevelArea + 14);
    column->addWidget(heading(L("Dźwięk na żywo")));
    connect(&m_state, &AppState::levelChanged, this, qOverload<>(&QWidget::update));
}

void LiveWaveform::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::card());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    if (m_bars == 0)
        return;

    const auto& history = m_state.recording.levelHistory;
    // The slice keeps only the newest levels. With 200 levels and 60 bars, it starts at 140 and
    // takes the last 60. With 20 levels, it starts at 0 and takes all 20; these fill the leftmost
    // slots, and the remaining slots are drawn as faint unheard bars.
    const auto recent = history.mid(std::max<qsizetype>(history.size() - m_bars, 0));
    const QRectF area(20, height() - 18 - kLevelArea, width() - 40, kLevelArea);
    // Each bar is 3 points wide and centred in its slot. At a widget width of 400, the area is 360
    // wide, so 60 bars get 6-point slots and each bar starts 1.5 points into its slot.
    const qreal slot = area.width() / m_bars;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_bars; ++i) {
        const bool heard = i < recent.size();
        const qreal level = heard ? std::max<qreal>(recent[i], kFloor) : kFloor;
        // With a 44-point area, kFloor gives only 5.28 points, so the 6-point minimum sets the
        // height of quiet and unheard bars.
        const qreal barHeight = std::max(level * area.height(), 6.0);
        painter.setBrush(heard ? Theme::coral() : Theme::withOpacity(Theme::inkFaint(), 0.5));
        painter.drawRoundedRect(QRectF(area.left() + slot * i + (slot - 3) / 2,
                                    area.center().y() - barHeight / 2, 3, barHeight),
            1.5, 1.5);
    }
}

LiveScreens::LiveScreens(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_count(plainLabel({}, Theme::text(13), Theme::inkFaint()))
    , m_hint(plainLabel(
          L("Ustaw kursor na elemencie i naciśnij Ctrl+Alt+S, żeby zapisać go na zrzucie."),
          Theme::text(15), Theme::inkSoft(), true))
    , m_strip(new QWidget)
    , m_stripArea(new QScrollArea) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(heading(L("Zrzuty ekranu")));
    header->addStretch();
    header->addWidget(m_count);
    column->addLayout(header);
    column->addWidget(m_hint);
    auto* scroll = m_stripArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(110);
    scroll->setWidget(m_strip);
    column->addWidget(scroll);
    new QHBoxLayout(m_strip);
    m_strip->layout()->setContentsMargins(0, 0, 0, 0);
    m_strip->layout()->setSpacing(10);
    connect(&m_state, &AppState::recordingChanged, this, &LiveScreens::refresh);
    connect(&m_state, &AppState::itemsChanged, this, &LiveScreens::refresh);
    refresh();
}

QString LiveScreens::countText(qsizetype count) {
    return L(QStringLiteral("{} zrzutów"), count, {QString::number(count)});
}

void LiveScreens::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Theme::line());
}

void LiveScreens::refresh() {
    const auto& screens = m_state.recording.liveScreens;
    m_count->setText(countText(screens.size()));
    // The hint shows only while there is no screenshot, and the strip only while there is at least
    // one.
    m_hint->setVisible(screens.isEmpty());
    m_stripArea->setVisible(!screens.isEmpty());
    auto* row = static_cast<QHBoxLayout*>(m_strip->layout());
    // takeAt returns null once the row is empty, which ends the loop. The old stretch item is
    // removed too; its widget() is null, so only the item itself is deleted. This keeps exactly
    // one stretch after the rebuilt thumbnails.
    while (auto* old = row->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    for (const auto& path : screens)
        row->addWidget(new Thumbnail(path));
    row->addStretch();
}
