#include "mainwindow/pages/page_stack.h"

#include "itempage/item_page.h"

// One entry per kind of navigation value whose page exists, mapping it to that page's class.
// A kind without an entry shows an empty content area.
PageFactories PageStack::standardPages() {
    return {
        {Nav::Kind::item,
            [](AppState& state, const Nav& nav) { return new ItemPage(state, nav.id); }},
    };
}
