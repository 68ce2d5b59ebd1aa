#include "mainwindow/pages/page_stack.h"

#include <QStackedLayout>
#include <QTimer>

#include "appstate/app_state.h"
#include "look/settled_layout.h"

PageStack::PageStack(AppState& state, PageFactories factories, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_factories(std::move(factories))
    , m_layout(new QStackedLayout(this)) {
    // A real timer, not a posted call: it fires once the window has handled what is pending,
    // so building a page and showing it are two short turns of the event loop, not one long.
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(0);
    connect(&m_showTimer, &QTimer::timeout, this, &PageStack::showBuiltPage);
    connect(&m_state, &AppState::navChanged, this, &PageStack::follow);
    connect(&m_state, &AppState::itemsChanged, this, &PageStack::follow);
    follow();
}

Nav::Kind PageStack::pageKind(const Nav& nav) const {
    if (nav.kind == Nav::Kind::item && !m_state.item(nav.id))
        return Nav::Kind::home;
    return nav.kind;
}

void PageStack::follow() {
    const auto nav = m_state.nav;
    const auto kind = pageKind(nav);
    if (m_shown == nav && m_shownKind == kind)
        return;
    m_shown = nav;
    m_shownKind = kind;

    if (m_page && m_page != m_layout->currentWidget())
        retire(m_page); // built for a value the navigation has already left
    const auto factory = m_factories.find(kind);
    m_page = factory == m_factories.end() ? nullptr : factory->second(m_state, nav);
    if (m_page)
        m_page->setParent(this); // hidden until it is shown in the stack
    // On screen the old page stays until the new one is shown; off screen nothing paints.
    if (isVisible())
        m_showTimer.start();
    else
        showBuiltPage();
}

void PageStack::showBuiltPage() {
    m_showTimer.stop();
    auto* shown = m_layout->currentWidget();
    if (shown == m_page)
        return;
    if (shown) {
        m_layout->removeWidget(shown);
        retire(shown);
    }
    if (m_page) {
        m_layout->addWidget(m_page);
        m_layout->setCurrentWidget(m_page);
        // Shown, its layouts would settle over the next turns, painting between them.
        settleLayouts(*m_page);
    }
}

void PageStack::retire(QWidget* page) {
    // Later, not now: the navigation may come from a click inside the page.
    page->hide();
    page->deleteLater();
}
