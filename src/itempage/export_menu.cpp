/*
 * A compact "Eksportuj" button that opens a menu for copying the summary, saving a PDF or saving
 * Markdown. Copying puts both Markdown and HTML on the clipboard, then flashes the page's
 * PageMemory copied state. The button reads that state to swap to "Skopiowano ✓" with a checkmark
 * in coral. Whenever the state changes, it re-measures and repaints, because the two labels differ
 * in width.
 */
#include "itempage/export_menu.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include "itempage/exporter.h"
#include "itempage/page_memory.h"
#include "library/localization.h"
#include "look/icons.h"
#include "look/plain_text.h"
#include "look/theme.h"

namespace {

constexpr int kPadX = 11;
constexpr int kPadY = 6;
constexpr int kIconGap = 6;
constexpr int kTextSize = 14;

QFont labelFont() {
    return Theme::text(kTextSize);
}

} // namespace

ExportMenu::ExportMenu(AppState& state, const SessionItem& item, QWidget* page, QWidget* parent)
    : HoverButton({}, parent)
    , m_state(state)
    , m_item(item)
    , m_memory(PageMemory::of(page))
    , m_menu(new QMenu(this)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPlainToolTip(
        this, L(QStringLiteral("Kopiuj podsumowanie (Ctrl+Shift+C), PDF albo Markdown")));

    auto* copy = m_menu->addAction(Icons::icon(QStringLiteral("doc.on.doc"), Theme::ink()),
        L(QStringLiteral("Kopiuj podsumowanie")), this, &ExportMenu::copySummary);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copy->setShortcutContext(Qt::WindowShortcut);
    // The window-wide shortcut context lets Ctrl+Shift+C fire from anywhere in the window, not
    // only while the button has focus.
    addAction(copy); // the shortcut works while the menu is closed
    m_menu->addSeparator();
    m_menu->addAction(Icons::icon(QStringLiteral("doc.richtext"), Theme::ink()),
        L(QStringLiteral("Zapisz jako PDF…")), this,
        [this] { Exporter::savePDF(m_state, m_item, window()); });
    m_menu->addAction(Icons::icon(QStringLiteral("text.alignleft"), Theme::ink()),
        L(QStringLiteral("Zapisz jako Markdown…")), this,
        [this] { Exporter::saveMarkdown(m_state, m_item, window()); });

    connect(this, &QAbstractButton::clicked, this,
        [this] { m_menu->popup(mapToGlobal(QPoint(0, height()))); });
    connect(&m_memory, &PageMemory::copiedChanged, this, [this] {
        // The size hint depends on which label shows, so the layout must ask for it again.
        updateGeometry();
        update();
    });
}

void ExportMenu::copySummary() {
    auto* contents = new QMimeData;
    // Plain-text targets get Markdown and rich-text targets get HTML, both built with the same
    // false flag.
    contents->setText(Exporter::markdown(m_item, false));
    contents->setHtml(Exporter::html(m_item, false));
    QGuiApplication::clipboard()->setMimeData(contents);
    m_memory.flashCopied();
}

QString ExportMenu::labelText() const {
    return m_memory.copied() ? L(QStringLiteral("Skopiowano ✓")) : L(QStringLiteral("Eksportuj"));
}

QSize ExportMenu::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // The width is the padding on both sides, plus an icon square kTextSize wide, plus the gap,
    // plus the text. For example, a text advance of 70 gives 22 + 14 + 6 + 70 = 112.
    return {2 * kPadX + kTextSize + kIconGap + metrics.horizontalAdvance(labelText()),
        2 * kPadY + metrics.height()};
}

void ExportMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovering()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::hover());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const bool copied = m_memory.copied();
    // The copied state takes precedence over hovering, which takes precedence over the soft
    // resting colour.
    const auto colour = copied ? Theme::coral() : isHovering() ? Theme::ink() : Theme::inkSoft();
    const auto symbol
        = copied ? QStringLiteral("checkmark") : QStringLiteral("square.and.arrow.up.on.square");
    painter.setOpacity(labelOpacity());
    Icons::paint(painter, QRectF(kPadX, 0, kTextSize, height()), symbol, kTextSize, colour);
    painter.setFont(labelFont());
    painter.setPen(colour);
    // The text starts right after the icon square and the gap, matching the width in sizeHint.
    painter.drawText(QRect(kPadX + kTextSize + kIconGap, 0, width(), height()),
        Qt::AlignLeft | Qt::AlignVCenter, labelText());
}
