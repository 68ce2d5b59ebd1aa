#include "mainwindow/pages/page_stack.h"

// One entry per kind of navigation value whose page exists, mapping it to that page's class.
// A kind without an entry shows an empty content area.
PageFactories PageStack::standardPages() {
    return {};
}
