/*
 * Keeps a fixed-height bar with three parts: a breadcrumb row of crumb buttons, the activity
 * indicator, and a menu button. The crumb buttons come from the state's trail for the current nav.
 * showBreadcrumb runs when the nav, the config or the items change, but it rebuilds only when the
 * trail differs from m_trail. Clicking a crumb sets the state's nav to that crumb's place. The
 * command menu is cleared and refilled by fillCommandMenu each time it is about to show, so its
 * item section matches the page open at that moment.
 */
#include "mainwindow/top_bar.h"

#include <cmath>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "appstate/app_state.h"
#include "appstate/views/import_panels.h"
#include "library/localization.h"
#include "look/icons.h"
#include "look/one_line.h"
#include "look/plain_text.h"
#include "look/theme.h"
#include "mainwindow/activity_indicator.h"
#include "mainwindow/item_menu.h"

namespace {

// A breadcrumb element: its title on one line, cut with an ellipsis when the bar is short.
class CrumbButton : public QAbstractButton {
public:
    // The last crumb, the page itself, gets full ink and the earlier ones soft ink; the button
    // shows the flattened title, while the tooltip keeps the title as given.
    CrumbButton(const QString& title, bool last) {
        setText(OneLine::flattened(title));
        setFont(Theme::text(17));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_colour = last ? Theme::ink() : Theme::inkSoft();
        setPlainToolTip(this, title);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        // The float advance is rounded up and one pixel is added, so that at its preferred width a
        // crumb is never elided.
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 1,
            int(std::ceil(metrics.height()))};
    }
    QSize minimumSizeHint() const override {
        const QFontMetrics metrics(font());
        // The minimum is one ellipsis wide, so a crowded layout can shrink a crumb down to just
        // "…".
        return {metrics.horizontalAdvance(QStringLiteral("…")), metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A pressed crumb is drawn at 60% opacity, the only press feedback, since no button frame
        // is painted.
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        painter.setPen(m_colour);
        // Eliding is done at paint time against the current width, so a narrower bar cuts each
        // crumb's end with "…" instead of clipping glyphs.
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
            fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }

private:
    QColor m_colour;
};

} // namespace

TopBar::TopBar(AppState& state, QWidget* parent)
    : WindowDragArea(parent)
    , m_state(state)
    , m_breadcrumb(new QHBoxLayout)
    , m_activity(new ActivityIndicator(state))
    , m_menuButton(new QToolButton)
    , m_menu(new QMenu(this)) {
    setFixedHeight(barHeight);
    setFont(Theme::text(17));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(40, 0, 40, 0);
    row->setSpacing(10);
    m_breadcrumb->setSpacing(10);
    // Stretch factor 1 gives the breadcrumb all the width that the indicator and the menu button
    // leave, so the crumbs are what shrink.
    row->addLayout(m_breadcrumb, 1);
    row->addWidget(m_activity);

    m_menuButton->setIcon(Icons::icon(QStringLiteral("ellipsis"), Theme::inkSoft()));
    m_menuButton->setIconSize(QSize(18, 18));
    m_menuButton->setAutoRaise(true);
    // InstantPopup opens the menu on press; the style sheet below hides the arrow this mode would
    // otherwise draw.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; }"
                                               "QToolButton::menu-indicator { image: none; }"));
    m_menuButton->setMenu(m_menu);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_menuButton);
    // Built when opened, so its item entries follow the page and the item as they are now.
    connect(m_menu, &QMenu::aboutToShow, this, &TopBar::fillCommandMenu);

    connect(&state, &AppState::navChanged, this, &TopBar::showBreadcrumb);
    connect(&state, &AppState::configChanged, this, &TopBar::showBreadcrumb);
    connect(&state, &AppState::itemsChanged, this, &TopBar::showBreadcrumb);
    // Both are filled once here, so the bar and commandMenu() are complete before any state signal
    // arrives.
    showBreadcrumb();
    fillCommandMenu();
}

QList<QAbstractButton*> TopBar::crumbs() const {
    QList<QAbstractButton*> buttons;
    // Only button widgets are kept: the "/" labels fail the cast, and the trailing stretch has no
    // widget, so the cast gets null and it is skipped.
    for (int at = 0; at < m_breadcrumb->count(); ++at) {
        if (auto* button = qobject_cast<QAbstractButton*>(m_breadcrumb->itemAt(at)->widget()))
            buttons.append(button);
    }
    return buttons;
}

void TopBar::showBreadcrumb() {
    const auto trail = m_state.breadcrumb(m_state.nav);
    // An unchanged trail keeps the same buttons. The count test makes the first call build even
    // when both trails are empty: that call adds the stretch, so count is 1 afterwards.
    if (trail == m_trail && m_breadcrumb->count() > 0)
        return;
    m_trail = trail;
    // takeAt returns null once the layout is empty, which ends the loop; the stretch item is
    // removed too, with no widget to hide.
    while (auto* child = m_breadcrumb->takeAt(0)) {
        // Hidden at once: a modal message can hold the deletion back while the new trail shows.
        if (auto* widget = child->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete child;
    }
    for (qsizetype at = 0; at < trail.size(); ++at) {
        if (at > 0)
            addCrumbWidget(plainLabel(QStringLiteral("/"), Theme::text(17), Theme::inkFaint()));
        // For a trail of three, crumbs 0 and 1 get soft ink and crumb 2 gets full ink; a "/" goes
        // before crumbs 1 and 2.
        auto* crumb = new CrumbButton(trail[at].title, at == trail.size() - 1);
        const auto nav = trail[at].nav;
        // The nav is captured by value, so the crumb leads to its own place even if the state
        // moves on before the click.
        connect(crumb, &QAbstractButton::clicked, this, [this, nav] { m_state.setNav(nav); });
        addCrumbWidget(crumb);
    }
    // The trailing stretch keeps the crumbs packed to the left.
    m_breadcrumb->addStretch();
}

void TopBar::addCrumbWidget(QWidget* widget) {
    m_breadcrumb->addWidget(widget);
    // Shown now, not when the layout gets to it, so the bar never paints without its trail.
    if (isVisible())
        widget->show();
}

void TopBar::fillCommandMenu() {
    m_menu->clear();
    m_menu->addAction(L(QStringLiteral("Nowa notatka (Ctrl+Alt+N)")), this, [this] {
        // One entry toggles: while recording it stops the note, otherwise it starts one.
        if (m_state.recording.isRecording)
            m_state.stopNote();
        else
            m_state.startNote(false);
    });
    m_menu->addAction(L(QStringLiteral("Dodaj materiał… (Ctrl+I)")), this,
        [this] { ImportPanels::importViaPanel(m_state, window()); });
    m_menu->addAction(L(QStringLiteral("Wklej ze schowka (Ctrl+Shift+V)")), this,
        [this] { m_state.pasteFromClipboard(); });
    m_menu->addAction(
        L(QStringLiteral("Połączenia (Figma i inne)…")), this, &TopBar::settingsRequested);
    // The item section appears only on an item page whose id the state still resolves; for an id
    // that no longer resolves the menu simply goes without it.
    if (m_state.nav.kind == Nav::Kind::item) {
        if (const auto item = m_state.item(m_state.nav.id)) {
            m_menu->addSeparator();
            ItemMenu::addEntries(*m_menu, m_state, *item);
        }
    }
    m_menu->addSeparator();
    m_menu->addAction(L(QStringLiteral("Ustawienia…")), this, &TopBar::settingsRequested);
}
