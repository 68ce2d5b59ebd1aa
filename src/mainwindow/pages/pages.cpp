#include "mainwindow/pages/page_stack.h"

#include "itempage/item_page.h"
#include "mainwindow/pages/container_page.h"

// One entry per kind of navigation value whose page exists, mapping it to that page's class.
// A kind without an entry shows an empty content area.
PageFactories PageStack::standardPages() {
    const auto container
        = [](AppState& state, const Nav& nav) -> QWidget* { return new ContainerPage(state, nav); };
    return {
        {Nav::Kind::project, container},
        {Nav::Kind::group, container},
        {Nav::Kind::inbox, container},
        {Nav::Kind::item,
            [](AppState& state, const Nav& nav) { return new ItemPage(state, nav.id); }},
    };
}
