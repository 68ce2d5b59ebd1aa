#include "mainwindow/pages/page_stack.h"

#include "mainwindow/pages/home_page.h"
#include "mainwindow/pages/trash_page.h"

// One entry per kind of navigation value whose page exists, mapping it to that page's class.
// A kind without an entry shows an empty content area.
PageFactories PageStack::standardPages() {
    return {
        {Nav::Kind::home, [](AppState& state, const Nav&) { return new HomePage(state); }},
        {Nav::Kind::trash, [](AppState& state, const Nav&) { return new TrashPage(state); }},
    };
}
