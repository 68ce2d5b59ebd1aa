#include "mainwindow/pages/page_stack.h"

#include <QStackedLayout>

#include "appstate/app_state.h"

PageStack::PageStack(AppState& state, PageFactories factories, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_factories(std::move(factories))
    , m_layout(new QStackedLayout(this)) {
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

    if (m_page) {
        // Later, not now: the navigation may come from a click inside the old page.
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
        m_page = nullptr;
    }
    const auto factory = m_factories.find(kind);
    if (factory == m_factories.end())
        return;
    m_page = factory->second(m_state, nav);
    m_layout->addWidget(m_page);
    m_layout->setCurrentWidget(m_page);
}
