#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "appstate/nav.h"

class AppState;
class QStackedLayout;

// Builds the page for a navigation value; the stack takes ownership.
using PageFactory = std::function<QWidget*(AppState& state, const Nav& nav)>;
// One factory per kind of page; a kind without one shows an empty area.
using PageFactories = std::map<Nav::Kind, PageFactory>;

// The content area of the main window: shows the page for AppState::nav. A page is built when
// the navigation first asks for it and lives while the navigation stays on it; another value
// (another kind, or another project, group or item) tears it down, so its view state starts
// afresh on every visit. While an item cannot be found (a link followed before the reload that
// brings it), the Home page stands in, and the item's page replaces it once the item is there.
// On screen a page is built in one turn of the event loop and shown, laid out whole before it
// first paints, in the next, the old page staying until then: neither turn keeps the window
// from input for long.
class PageStack : public QWidget {
    Q_OBJECT
public:
    PageStack(AppState& state, PageFactories factories, QWidget* parent = nullptr);

    // The pages built so far: pages/pages.cpp.
    static PageFactories standardPages();

    // The page of the navigation now (built, perhaps not yet shown); null while the
    // navigation's kind has no page.
    QWidget* currentPage() const { return m_page; }

private:
    void follow();
    // Shows the page built for the navigation now in place of the one shown.
    void showBuiltPage();
    void retire(QWidget* page);
    // The kind of page that shows `nav` now.
    Nav::Kind pageKind(const Nav& nav) const;

    AppState& m_state;
    PageFactories m_factories;
    QStackedLayout* m_layout;
    QPointer<QWidget> m_page;
    QTimer m_showTimer;
    std::optional<Nav> m_shown; // the value the stack was last brought to
    Nav::Kind m_shownKind = Nav::Kind::home; // the kind of page built for it
};
