/*
 * Registers the application's fonts, then applies its theme to the given application.
 */
#include "support/bench_look.h"

#include <QApplication>

#include "look/theme.h"

namespace BenchLook {

void apply(QApplication& app) {
    Theme::registerFonts();
    Theme::apply(app);
}

} // namespace BenchLook
