/*
 * Builds the activity pill and its popover, which both listen to the same AppState signals through
 * connectToState. On each change the pill recomputes its text, busy flag and breathing animation
 * in refresh, while an open popover throws away all its rows and builds them again. The pill holds
 * a guarded pointer to its popover, so a click opens a new one or closes the open one, which
 * deletes itself on close.
 */
#include "mainwindow/activity_indicator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/hover_row.h"
#include "look/one_line_label.h"
#include "look/paragraph.h"
#include "look/plain_text.h"
#include "look/popover_placement.h"
#include "look/spinner.h"
#include "look/symbol_view.h"
#include "look/theme.h"

namespace {

constexpr int kDot = 7;
constexpr int kGap = 7;
constexpr QMargins kPadding{10, 5, 10, 5};
// Half a breath: the animation runs from 0 to 1 over twice this, one rise and one fall.
constexpr int kBreathMs = 700;

// One job shows its own title and several show their count; with none, the number of ready items
// is shown, or the idle text when it is below one.
QString pillText(const AppState& state, const QList<Activity>& jobs) {
    if (jobs.size() == 1)
        return jobs.first().title;
    if (jobs.size() > 1)
        return L(QStringLiteral("Pracuję ({})"), {QString::number(jobs.size())});
    const int ready = state.readyCount();
    if (ready < 1)
        return L(QStringLiteral("AI bezczynne"));
    return L(QStringLiteral("AI czeka · {} do analizy"), {QString::number(ready)});
}

// Each of the six signals runs the same callback, and a connection ends with its receiver.
void connectToState(AppState& state, QObject* receiver, const std::function<void()>& refresh) {
    for (const auto signal :
        {&AppState::itemsChanged, &AppState::configChanged, &AppState::projectStatesChanged,
            &AppState::translationsChanged, &AppState::figmaChanged, &AppState::asksChanged})
        QObject::connect(&state, signal, receiver, refresh);
}

// A row of the popover: a clickable area holding `content`, named by its text for tests.
QWidget* clickableRow(QLayout* content, const QString& text, std::function<void()> action) {
    // The row wraps an inner widget that holds the layout; the object name is what clickRow and
    // lines() use to find and report it.
    auto* inner = new QWidget;
    inner->setLayout(content);
    auto* row = new HoverRow(inner, std::move(action));
    row->setObjectName(text);
    return row;
}

OneLineLabel* symbolLabel(const QString& symbol, const QString& text, const QFont& font,
    const QColor& color, QHBoxLayout* into) {
    // The symbol is sized to the font's pixel size, and the label takes the stretch to fill the
    // rest of the row; it is returned so the caller can set further options on it.
    into->setSpacing(6);
    into->addWidget(new SymbolView(symbol, font.pixelSize(), color));
    auto* label = new OneLineLabel(text, font, color);
    into->addWidget(label, 1);
    return label;
}

} // namespace

ActivityIndicator::ActivityIndicator(AppState& state, QWidget* parent)
    : QAbstractButton(parent)
    , m_state(state)
    , m_breath(new QVariantAnimation(this)) {
    setFont(Theme::text(13));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // 0.3 → 1.0 → 0.3, eased both ways, for as long as the busy dot is shown.
    m_breath->setStartValue(0.0);
    m_breath->setEndValue(1.0);
    m_breath->setDuration(2 * kBreathMs);
    // Minus one loops forever; refresh stops it when the work ends.
    m_breath->setLoopCount(-1);
    connect(m_breath, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, &ActivityIndicator::togglePopover);
    connectToState(state, this, [this] { refresh(); });
    refresh();
}

void ActivityIndicator::refresh() {
    const auto jobs = m_state.activities();
    m_busy = !jobs.isEmpty();
    setText(pillText(m_state, jobs));
    // Started only on the change to busy and stopped on the change to idle; while idle, paintEvent
    // does not read the phase.
    if (m_busy && m_breath->state() != QAbstractAnimation::Running)
        m_breath->start();
    else if (!m_busy)
        m_breath->stop();
    // The text width changes with the number of jobs, so the fixed size must be worked out again.
    updateGeometry();
    update();
}

void ActivityIndicator::togglePopover() {
    // The QPointer turns null once the popover deletes itself on close, so the next click opens a
    // new one.
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_popover = new ActivityPopover(m_state, *this);
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->show();
}

QSize ActivityIndicator::sizeHint() const {
    // Rounded up: a pill a fraction narrower than its text would cut the text's last letter.
    const QFontMetricsF metrics(font());
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(text())));
    // For text 80.3 wide this gives 10 + 7 + 7 + 81 + 10 = 115 pixels; the height is the
    // rounded-up line height plus 5 above and 5 below.
    return {kPadding.left() + kDot + kGap + textWidth + kPadding.right(),
        kPadding.top() + int(std::ceil(metrics.height())) + kPadding.bottom()};
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::card());
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);

    qreal opacity = 1.0;
    if (m_busy) {
        // A triangle over one loop, eased: 0.3 at the ends, 1.0 in the middle.
        const qreal phase = m_breath->currentValue().toReal();
        // Phase 0.25 gives rising 0.5, eased to 0.5, so the opacity is 0.65; phase 0 or 1 gives
        // 0.3.
        const qreal rising = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
        opacity = 0.3 + 0.7 * QEasingCurve(QEasingCurve::InOutSine).valueForProgress(rising);
    }
    const QRectF dot(kPadding.left(), (height() - kDot) / 2.0, kDot, kDot);
    painter.setBrush(Theme::withOpacity(m_busy ? Theme::coral() : Theme::inkFaint(), opacity));
    painter.drawEllipse(dot);

    painter.setPen(m_busy ? Theme::ink() : Theme::inkFaint());
    // The text starts after the padding, dot and gap, 24 pixels from the left.
    const QRect textRect = rect().adjusted(kPadding.left() + kDot + kGap, 0, -kPadding.right(), 0);
    // Only a window too narrow for the bar shortens the text, and then visibly.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

// As a Qt::Popup it closes on a click outside, and with the pill as its parent it is deleted with
// the pill at the latest.
ActivityPopover::ActivityPopover(AppState& state, QWidget& pill)
    : QFrame(&pill, Qt::Popup)
    , m_state(state)
    , m_rows(new QWidget) {
    setFixedWidth(fixedWidth);
    setAutoFillBackground(true);
    // With auto-fill on, the card colour in the Window role paints the background.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Theme::card());
    setPalette(colours);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // Many jobs at once would make it taller than the screen: then the rows scroll.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(m_rows);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    scroll->setWidget(m_rows);
    frame->addWidget(scroll);
    PopoverPlacement::follow(*this, pill, 4, PopoverPlacement::Align::center);
    connectToState(state, this, [this] { rebuild(); });
    rebuild();
}

void ActivityPopover::rebuild() {
    auto* layout = static_cast<QVBoxLayout*>(m_rows->layout());
    // Widgets are hidden at once but deleted only later, so a widget still handling an event is
    // not destroyed under it.
    while (auto* child = layout->takeAt(0)) {
        if (auto* widget = child->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // The taken layout item belongs to the caller, so it is deleted here.
        delete child;
    }
    const auto jobs = m_state.activities();
    layout->addWidget(
        plainLabel(jobs.isEmpty() ? L(QStringLiteral("Nic nie jest teraz przetwarzane"))
                                  : L(QStringLiteral("W toku")),
            Theme::text(15, Theme::Weight::semibold), Theme::ink()));

    for (const auto& job : jobs) {
        auto* content = new QHBoxLayout;
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(10);
        content->addWidget(new Spinner(Theme::inkSoft(), 14), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* heading = new QHBoxLayout;
        symbolLabel(
            job.icon, job.title, Theme::text(13, Theme::Weight::medium), Theme::ink(), heading);
        column->addLayout(heading);
        // One line, cut to the row: a row's height does not follow wrapped text.
        auto* detail = new OneLineLabel(job.detail, Theme::text(12), Theme::inkSoft());
        detail->setKept(job.detailKept);
        column->addWidget(detail);
        content->addLayout(column, 1);
        // Copied out so the action holds its own destination after the local job list is gone.
        const auto nav = job.nav;
        layout->addWidget(clickableRow(content, job.title, [this, nav] {
            // A job without a destination ignores the click and leaves the popover open.
            if (!nav)
                return;
            m_state.setNav(*nav);
            close();
        }));
    }

    QList<SessionItem> ready;
    for (const auto& item : std::as_const(m_state.sessions)) {
        if (item.status == SessionStatus::ready)
            ready.append(item);
    }
    if (!ready.isEmpty()) {
        auto* divider = new QFrame;
        // This name is what lines() reports for the divider.
        divider->setObjectName(QStringLiteral("---"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::line().name()));
        layout->addWidget(divider);
        layout->addWidget(plainLabel(
            L(QStringLiteral("Czeka na „Analizuj” ({})"), {QString::number(ready.size())}),
            Theme::text(12, Theme::Weight::semibold), Theme::inkSoft()));
        // At most readyShown rows are listed, the first ones in session order, while the heading
        // keeps the full count: 12 ready items give 8 rows under a heading of 12.
        for (const auto& item : ready.first(std::min<qsizetype>(readyShown, ready.size()))) {
            auto* content = new QHBoxLayout;
            content->setContentsMargins(0, 0, 0, 0);
            symbolLabel(SessionItem::icon(item.meta.kind), item.distinctTitle(), Theme::text(13),
                Theme::ink(), content)
                ->setKept(item.distinctPart());
            const auto id = item.id;
            layout->addWidget(clickableRow(content, item.distinctTitle(), [this, id] {
                m_state.setNav(Nav::item(id));
                close();
            }));
        }
    }

    layout->addSpacing(4);
    layout->addWidget(
        new Paragraph(L(QStringLiteral("Transkrypcja działa lokalnie. Claude "
                                       "uruchamia się tylko po kliknięciu „Analizuj”.")),
            Theme::text(11), Theme::inkSoft()));
    // Rows added to a shown popover stay hidden until shown, and a hidden row takes no room.
    for (int at = 0; at < layout->count(); ++at) {
        if (auto* widget = layout->itemAt(at)->widget())
            widget->show();
    }
    // As tall as the rows need at the fixed width, also while the popover is open, as far as
    // there is room beside the pill.
    layout->activate();
    // The rows' height at the fixed width, capped by PopoverPlacement::room; above the cap the
    // scroll area scrolls.
    resize(fixedWidth,
        std::min(layout->totalHeightForWidth(fixedWidth), PopoverPlacement::room(*this)));
}

// Labels and paragraphs give their text, other widgets their object name (rows and the divider),
// and spacing items and unnamed widgets give nothing.
QStringList ActivityPopover::lines() const {
    QStringList shown;
    const auto* rows = m_rows->layout();
    for (int at = 0; at < rows->count(); ++at) {
        auto* widget = rows->itemAt(at)->widget();
        if (!widget)
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            shown.append(label->text());
        else if (auto* paragraph = qobject_cast<Paragraph*>(widget))
            shown.append(paragraph->text());
        else if (!widget->objectName().isEmpty())
            shown.append(widget->objectName());
    }
    return shown;
}

bool ActivityPopover::clickRow(const QString& text) {
    // Only direct children of the rows widget are searched, by object name, so among rows with the
    // same title only one is clicked.
    auto* row = m_rows->findChild<HoverRow*>(text, Qt::FindDirectChildrenOnly);
    if (!row)
        return false;
    row->click();
    return true;
}
