/*
 * Supplies the factory map PageStack uses by default. Project, group and inbox share one
 * ContainerPage factory that receives the whole Nav. Home and trash ignore the Nav, and an item
 * page gets only nav.id.
 */
#include "mainwindow/pages/page_stack.h"

#include "itempage/item_page.h"
#include "mainwindow/pages/container_page.h"
#include "mainwindow/pages/home_page.h"
#include "mainwindow/pages/trash_page.h"

// One entry per kind of navigation value, mapping it to that page's class.
PageFactories PageStack::standardPages() {
    // One lambda reused for all three container kinds.
    const auto container
        = [](AppState& state, const Nav& nav) -> QWidget* { return new ContainerPage(state, nav); };
    return {
        {Nav::Kind::home, [](AppState& state, const Nav&) { return new HomePage(state); }},
        {Nav::Kind::project, container},
        {Nav::Kind::group, container},
        {Nav::Kind::inbox, container},
        {Nav::Kind::item,
            [](AppState& state, const Nav& nav) { return new ItemPage(state, nav.id); }},
        {Nav::Kind::trash, [](AppState& state, const Nav&) { return new TrashPage(state); }},
    };
}
