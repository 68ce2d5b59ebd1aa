// Build step: draws the application icon in every desktop size into
// <folder>/hicolor/<n>x<n>/apps/vessamoor.png, the layout of an icon theme, from where the
// desktop entry's installer copies it.
#include <cstdio>

#include <QDir>
#include <QString>

#include "look/vessamoor_mark.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("Usage: vessamoor_app_icons <folder>\n", stderr);
        return 2;
    }
    const auto root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    for (const int side : VessamoorMark::appIconSizes()) {
        const auto folder = root + QStringLiteral("/%1x%1/apps").arg(side);
        if (!QDir().mkpath(folder)
            || !VessamoorMark::appIcon(side).save(folder + QStringLiteral("/vessamoor.png"))) {
            std::fprintf(
                stderr, "Cannot write the %dx%d icon into %s\n", side, side, qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
