/*
 * Draws the AI mode button and runs its popover. sizeHint and paintEvent lay out the same pieces
 * left to right with the constants below, so a change to one must be made in the other. A click
 * toggles a popover that open builds from rows(m_values); it is deleted on close, so each opening
 * builds it anew and setValues reopens it to show new values. A row's click goes to choose, which
 * closes the popover and hands the choice to the owner's select.
 */
#include "processing/views/ai_mode_picker.h"

#include <cmath>

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/ai_icon.h"
#include "look/icons.h"
#include "look/one_line.h"
#include "look/one_line_label.h"
#include "look/plain_text.h"
#include "look/popover_placement.h"
#include "look/symbol_view.h"
#include "look/theme.h"
#include "processing/views/ai_mode_row.h"

namespace {

// Paddings, gaps and glyph sizes shared by sizeHint and paintEvent.
constexpr qreal kPadX = 12;
constexpr qreal kPadY = 8;
constexpr qreal kSpacing = 10;
constexpr qreal kIconSize = 13;
constexpr qreal kChevronSize = 10;
constexpr qreal kChevronLead = 4;
constexpr int kPopoverWidth = 400;

QFont titleFont() {
    return Theme::text(14, Theme::Weight::semibold);
}

QFont stateFont() {
    return Theme::text(14);
}

QColor onColor() {
    return Theme::withOpacity(Theme::coral(), 0.85);
}

QString inheritedText() {
    return L("· dziedziczona");
}

struct Subtitles {
    const char* off;
    const char* on;
};

// The texts go through L where they are used; the item scope takes the texts after the switch.
Subtitles subtitles(AIModePicker::Scope scope) {
    switch (scope) {
    case AIModePicker::Scope::topic:
        return {"Tylko lokalna transkrypcja. Nic z tematu nie trafia do chmury.",
            "Podsumowania, zadania, stan tematu i „Zapytaj”."};
    case AIModePicker::Scope::group:
        return {"Wyłącz AI tutaj i w podgrupach.", "Claude może analizować tę grupę."};
    case AIModePicker::Scope::item:
        break;
    }
    return {"Ten materiał nie trafia do AI.", "Claude może analizować ten materiał."};
}

// The 34-pixel rounded box that holds a row's icon.
class RowIcon : public QWidget {
public:
    RowIcon(AIModePicker::RowKind kind, bool selected)
        : m_kind(kind)
        , m_selected(selected) {
        setFixedSize(34, 34);
        // Clicks pass through the icon to the row that holds it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? Theme::withOpacity(Theme::coral(), 0.14) : Theme::selected());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        switch (m_kind) {
        case AIModePicker::RowKind::inherit:
            Icons::paint(painter, rect(), "arrow.triangle.branch", 15, Theme::coral());
            break;
        case AIModePicker::RowKind::off:
            AIIcon::paint(painter, rect(), false, 15, m_selected ? Theme::ink() : Theme::inkSoft());
            break;
        case AIModePicker::RowKind::on:
            Icons::paint(
                painter, rect(), "sparkles", 15, m_selected ? Theme::coral() : Theme::inkSoft());
            break;
        }
    }

private:
    AIModePicker::RowKind m_kind;
    bool m_selected;
};

// Closes on a click outside like every popup; a click on the picker itself only closes it,
// instead of reaching the picker again and reopening it at once.
class Popover : public QFrame {
public:
    explicit Popover(QWidget* picker)
        : QFrame(picker, Qt::Popup | Qt::FramelessWindowHint) { }

protected:
    // The press counts only when it misses the popover's own rect and its global point maps inside
    // the picker; then WA_NoMouseReplay is set before the base handling closes the popup, so the
    // press is not passed on to the picker.
    void mousePressEvent(QMouseEvent* event) override {
        const auto* picker = parentWidget();
        const auto onPicker
            = picker->rect().contains(picker->mapFromGlobal(event->globalPosition().toPoint()));
        if (!rect().contains(event->position().toPoint()) && onPicker)
            setAttribute(Qt::WA_NoMouseReplay);
        QFrame::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Theme::border());
        // Inset by half a pixel so the 1-pixel border lands on whole pixels; the fill comes from
        // the Window colour set in open.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

QList<AIModePicker::Row> AIModePicker::rows(const Values& values) {
    const auto texts = subtitles(values.scope);
    // Without a place to inherit from there is no inherit row, so the off or on row is ticked from
    // the resolved state instead.
    const bool orphan = !values.inheritFrom.has_value();
    QList<Row> result;
    if (values.inheritFrom) {
        result.append(
            {RowKind::inherit, L("Dziedzicz z „{}”", {OneLine::flattened(*values.inheritFrom)}),
                values.parentOn ? L("Tam analiza AI jest włączona.")
                                : L("Tam analiza AI jest wyłączona."),
                !values.current.has_value(), std::nullopt});
    }
    // Example: orphan, no own mode, effectiveOn false ticks off, and effectiveOn true ticks on;
    // with an inherit row and no own mode, only the inherit row is ticked.
    const bool offSelected = values.current == AIMode::off
        || (orphan && values.current != AIMode::off && !values.effectiveOn);
    result.append({RowKind::off, L("Wyłączona"), L(texts.off), offSelected, AIMode::off});
    const bool onSelected = values.current == AIMode::claude
        || (orphan && values.current != AIMode::claude && values.effectiveOn);
    result.append({RowKind::on, L("Włączona (Claude)"), L(texts.on), onSelected, AIMode::claude});
    return result;
}

QString AIModePicker::stateText(const Values& values) {
    return values.effectiveOn ? L("Włączona") : L("Wyłączona");
}

bool AIModePicker::showsInherited(const Values& values) {
    // Only a place with no mode of its own and a place to inherit from shows the suffix.
    return !values.current.has_value() && values.inheritFrom.has_value();
}

AIModePicker::AIModePicker(const Values& values, Select select, QWidget* parent)
    : HoverButton({}, parent)
    , m_values(values)
    , m_select(std::move(select)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(L("Analiza AI"));
    // Each click opens or closes the popover; the button has no text of its own, since paintEvent
    // draws everything.
    connect(this, &QAbstractButton::clicked, this, &AIModePicker::toggle);
}

void AIModePicker::setValues(const Values& values) {
    m_values = values;
    // The width depends on the state text and suffix, so the layout must ask for a new size hint.
    updateGeometry();
    update();
    // The popover's rows are built once in open, so an open popover is replaced to show the new
    // ticks.
    if (isOpen()) {
        m_popover->close();
        open();
    }
}

QSize AIModePicker::sizeHint() const {
    const QFontMetricsF title(titleFont());
    const QFontMetricsF state(stateFont());
    // Icon, gap, title, gap, 1-pixel divider, gap, state text, then the optional 4-pixel gap and
    // suffix, then gap, chevron lead, chevron and both side paddings: the order paintEvent draws
    // in.
    qreal width = kIconSize + kSpacing + title.horizontalAdvance(L("Analiza AI")) + kSpacing + 1
        + kSpacing + state.horizontalAdvance(stateText(m_values));
    if (showsInherited(m_values))
        width += 4 + state.horizontalAdvance(inheritedText());
    width += kSpacing + kChevronLead + kChevronSize + 2 * kPadX;
    // At least 14 pixels of content, the divider's height, plus top and bottom padding.
    const qreal height = std::max({title.height(), state.height(), 14.0}) + 2 * kPadY;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void AIModePicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool open = isOpen();
    // Inset by half a pixel so the 1-pixel pen draws crisp edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(open ? Theme::withOpacity(Theme::coral(), 0.5) : Theme::border(), 1));
    painter.setBrush(isHovering() || open ? Theme::hover() : Theme::card());
    painter.drawRoundedRect(frame, 9, 9);

    painter.setOpacity(labelOpacity());
    const qreal middle = height() / 2.0;
    // Puts the text's visual middle, between ascent and descent, on the widget's middle line.
    const auto baselineOf = [middle](const QFontMetricsF& metrics) {
        return middle + (metrics.ascent() - metrics.descent()) / 2;
    };
    qreal x = kPadX;
    AIIcon::paint(painter, QRectF(x, 0, kIconSize, height()), m_values.effectiveOn, kIconSize,
        m_values.effectiveOn ? onColor() : Theme::inkSoft());
    x += kIconSize + kSpacing;

    const QFontMetricsF title(titleFont());
    painter.setFont(titleFont());
    painter.setPen(Theme::ink());
    painter.drawText(QPointF(x, baselineOf(title)), L("Analiza AI"));
    x += title.horizontalAdvance(L("Analiza AI")) + kSpacing;

    // The divider is 14 pixels tall, centred on the middle line.
    painter.fillRect(QRectF(x, middle - 7, 1, 14), Theme::border());
    x += 1 + kSpacing;

    const QFontMetricsF state(stateFont());
    painter.setFont(stateFont());
    painter.setPen(m_values.effectiveOn ? Theme::coral() : Theme::inkSoft());
    painter.drawText(QPointF(x, baselineOf(state)), stateText(m_values));
    x += state.horizontalAdvance(stateText(m_values));
    if (showsInherited(m_values)) {
        x += 4;
        painter.setPen(Theme::inkFaint());
        painter.drawText(QPointF(x, baselineOf(state)), inheritedText());
        x += state.horizontalAdvance(inheritedText());
    }
    x += kSpacing + kChevronLead;
    Icons::paint(painter, QRectF(x, 0, kChevronSize, height()), "chevron.down", kChevronSize,
        Theme::inkFaint());
    // labelOpacity applies only to the contents; the focus ring is drawn at full opacity.
    painter.setOpacity(1);
    paintFocusRing(painter, frame, 9);
}

void AIModePicker::toggle() {
    if (isOpen())
        m_popover->close();
    else
        open();
}

QWidget* AIModePicker::rowContent(const Row& row) const {
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new RowIcon(row.kind, row.selected), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // "Dziedzicz z" names a place, whose name may be longer than the popover is wide.
    texts->addWidget(
        new OneLineLabel(row.title, Theme::display(15, Theme::Weight::semibold), Theme::ink()));
    texts->addWidget(plainLabel(row.subtitle, Theme::text(13), Theme::inkSoft(), true));
    layout->addLayout(texts, 1);
    if (row.selected)
        layout->addWidget(new SymbolView("checkmark", 12, Theme::coral()), 0, Qt::AlignVCenter);
    return content;
}

void AIModePicker::open() {
    auto* popover = new Popover(this);
    // Deleted on close, which nulls m_popover, so isOpen turns false and the next click builds a
    // new popover.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setObjectName("AIModePopover");
    popover->setAutoFillBackground(true);
    auto palette = popover->palette();
    palette.setColor(QPalette::Window, Theme::card());
    popover->setPalette(palette);
    popover->setFixedWidth(kPopoverWidth);

    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    // Each row's handler captures its choice by value together with this picker, the popover's
    // parent.
    for (const auto& row : rows(m_values)) {
        const auto choice = row.choice;
        layout->addWidget(new AIModeRow(
            row.selected, [this, choice] { choose(choice); }, rowContent(row)));
    }
    // The subtitles wrap: the height follows from the fixed width.
    popover->resize(kPopoverWidth, layout->totalHeightForWidth(kPopoverWidth));

    PopoverPlacement::follow(*popover, *this, 6);
    // Repaints when the popover goes, so the coral open border goes away.
    connect(popover, &QObject::destroyed, this, [this] { update(); });
    m_popover = popover;
    popover->show();
    // Repainted after show so the frame takes the open look at once.
    update();
}

void AIModePicker::choose(std::optional<AIMode> choice) {
    // Closed first: the owner's write hands the picker new values right away.
    if (isOpen())
        m_popover->close();
    // With an empty select a choice only closes the popover.
    if (m_select)
        m_select(choice);
}
