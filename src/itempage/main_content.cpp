/*
 * Builds the item page's main content column from a SessionItem: a divider when anything follows
 * the header, then the result's sections in order, then the body text with the mail addresses. The
 * change-request and screenshot widgets come from the MainContentColumns callbacks, and
 * screenshots are asked for only when the item has some. ColumnsSwitch lays those two side by side
 * or stacked, choosing the direction again on each resize against sideBySideWidth.
 */
#include "itempage/main_content.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include "itempage/item_page_values.h"
#include "library/localization.h"
#include "look/card.h"
#include "look/plain_text.h"
#include "look/section_title.h"
#include "look/selectable_label.h"
#include "look/theme.h"

namespace {

// Widths in points: side by side needs 400 + 56 + 460 = 916 with screenshots, or 400 without;
// stacked screenshots may grow to 620.
constexpr int kChangesMin = 400;
constexpr int kColumnsGap = 56;
constexpr int kScreensBeside = 460;
constexpr int kScreensMax = 620;

QLabel* selectableText(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new SelectableLabel(text, font, color);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

// A filled dot raised beside a wrapping text.
class BulletRow : public QWidget {
public:
    BulletRow(const QString& text, qreal dot, const QColor& color, int gap)
        : m_dot(dot)
        , m_color(color) {
        auto* row = new QHBoxLayout(this);
        // The left margin reserves the dot's width plus 12 points; paintEvent draws the dot inside
        // that inset, from x 0 to the dot's width.
        row->setContentsMargins(int(dot) + 12, gap, 0, gap);
        m_text = selectableText(text, Theme::text(16), Theme::ink());
        row->addWidget(m_text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // Standing on the first line's baseline, raised 3 points.
        const qreal baseline = m_text->y() + m_text->fontMetrics().ascent();
        // Example: text at y 4 with an ascent of 15 gives a baseline of 19; a 5-point dot centres
        // at 19 - 3 - 2.5 = 13.5, so its bottom sits 3 points above the baseline.
        const qreal centre = baseline - 3 - m_dot / 2;
        painter.drawEllipse(QPointF(m_dot / 2, centre), m_dot / 2, m_dot / 2);
    }

private:
    qreal m_dot;
    QColor m_color;
    QLabel* m_text;
};

// The body text on a card, inset 18 points.
QWidget* bodyCard(QWidget* content) {
    auto* card = new Card(12);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(content);
    return card;
}

QWidget* divider() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    auto palette = line->palette();
    palette.setColor(QPalette::Window, Theme::line());
    line->setPalette(palette);
    return line;
}

// The screenshots alone, at most 620 points wide.
void addLocalContent(
    QVBoxLayout* column, const SessionItem& item, const MainContentColumns& columns) {
    // Without screenshots nothing is added and screens() is never called, as MainContentColumns
    // requires.
    if (item.meta.screens.isEmpty())
        return;
    auto* screens = columns.screens();
    screens->setMaximumWidth(kScreensMax);
    column->addWidget(screens, 0, Qt::AlignLeft);
}

QString addressLine(const EmailInfo& email) {
    QStringList parts;
    if (email.from)
        parts << QStringLiteral("Od: ") + *email.from;
    if (email.to)
        parts << QStringLiteral("Do: ") + *email.to;
    return parts.join(QStringLiteral("   ·   "));
}

} // namespace

QWidget* mainContent(const SessionItem& item, const MainContentColumns& columns) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("mainContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (ItemPageValues::hasExtraContent(item)) {
        // Only 10 points above the divider for items with audio, 30 for the rest.
        column->addSpacing(ItemPageValues::hasAudio(item) ? 10 : 30);
        column->addWidget(divider());
    }

    if (!item.result) {
        addLocalContent(column, item, columns);
    } else {
        const auto& result = *item.result;
        // Each result section is added only when present and not empty.
        if (result.summary && !result.summary->isEmpty()) {
            column->addWidget(new SectionTitle(L("Podsumowanie")));
            column->addWidget(selectableText(*result.summary, Theme::text(18), Theme::ink()));
        }
        if (result.keyPoints && !result.keyPoints->isEmpty()) {
            column->addWidget(new SectionTitle(L("Najważniejsze")));
            for (const auto& point : *result.keyPoints)
                column->addWidget(new BulletRow(point, 5, Theme::inkSoft(), 4));
        }
        if (result.changeRequests && !result.changeRequests->isEmpty()) {
            // A null screens column makes the switch hold the change requests alone and keeps
            // screens() uncalled for an item without screenshots.
            auto* screens = item.meta.screens.isEmpty() ? nullptr : columns.screens();
            column->addWidget(new ColumnsSwitch(columns.changes(), screens));
        } else {
            // Without change requests the screenshots still appear, at the same place in the
            // order.
            addLocalContent(column, item, columns);
        }
        if (result.openQuestions && !result.openQuestions->isEmpty()) {
            column->addWidget(
                new SectionTitle(L("Otwarte pytania"), int(result.openQuestions->size())));
            for (const auto& question : *result.openQuestions)
                column->addWidget(new BulletRow(question, 6, Theme::coral(), 6));
        }
    }

    if (const auto body = item.bodyText()) {
        column->addWidget(
            new SectionTitle(item.meta.kind == u"email" ? L("Treść maila") : L("Treść")));
        // The address line appears only for mail metadata, joining whichever of From and To is
        // present.
        if (item.meta.email) {
            auto* address = plainLabel(
                addressLine(*item.meta.email), Theme::text(13), Theme::inkFaint(), true);
            column->addWidget(address);
            column->addSpacing(10);
        }
        column->addWidget(bodyCard(selectableText(*body, Theme::text(15), Theme::ink())));
    }
    return content;
}

ColumnsSwitch::ColumnsSwitch(QWidget* changes, QWidget* screens, QWidget* parent)
    : QWidget(parent)
    , m_changes(changes)
    , m_screens(screens) {
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Held by its own minimum (below), never by the layout's: side by side, that would keep the
    // columns from stacking.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_changes, 1, Qt::AlignTop);
    if (m_screens)
        layout->addWidget(m_screens, 0, Qt::AlignTop | Qt::AlignLeft);
    // Starts stacked; the first resize settles the real direction.
    arrange(false);
}

QSize ColumnsSwitch::minimumSizeHint() const {
    // As narrow as the stacked columns allow, whichever way they stand now.
    int width = m_changes->minimumSizeHint().width();
    if (m_screens)
        width = std::max(width, m_screens->minimumSizeHint().width());
    // The height is QWidget's default hint, which follows the layout.
    return {width, QWidget::minimumSizeHint().height()};
}

int ColumnsSwitch::sideBySideWidth() const {
    return kChangesMin + (m_screens ? kColumnsGap + kScreensBeside : 0);
}

void ColumnsSwitch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Example: with screenshots a width of 916 goes side by side and 915 stacks; without them 400
    // is enough.
    arrange(event->size().width() >= sideBySideWidth());
}

void ColumnsSwitch::arrange(bool sideBySide) {
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    // Returns early when both the flag and the layout's direction already match, so repeated
    // resizes do not reset widths.
    if (sideBySide == m_sideBySide
        && layout->direction() == (sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_sideBySide = sideBySide;
    layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout->setSpacing(sideBySide ? kColumnsGap : 0);
    // Side by side, the change requests keep at least 400 points and the screenshots exactly 460;
    // stacked, these minimums drop to 0 and the screenshots may grow to 620.
    m_changes->setMinimumWidth(sideBySide ? kChangesMin : 0);
    if (m_screens) {
        if (sideBySide) {
            m_screens->setMinimumWidth(kScreensBeside);
            m_screens->setMaximumWidth(kScreensBeside);
        } else {
            m_screens->setMinimumWidth(0);
            m_screens->setMaximumWidth(kScreensMax);
        }
    }
}
