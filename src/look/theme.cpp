/*
 * Defines the dark colour scheme as function-local static colours returned by reference, builds
 * fonts from two families, registers bundled font files, and combines the colours into a QPalette.
 * apply installs that palette on the application together with AppStyle and a 14-pixel text font.
 * Each colour is created on its first call and lasts until the program ends, so callers may keep
 * the references.
 */
#include "look/theme.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

#include "look/app_style.h"

namespace Theme {

const QColor& page() {
    static const QColor color(25, 25, 25);
    return color;
}

const QColor& sidebar() {
    static const QColor color(31, 31, 31);
    return color;
}

const QColor& card() {
    static const QColor color(38, 38, 37);
    return color;
}

const QColor& box() {
    // This is a copy of card taken at the first call, so the two share a value but not an object;
    // accent copies coral in the same way.
    static const QColor color = card();
    return color;
}

const QColor& selected() {
    static const QColor color(44, 44, 43);
    return color;
}

const QColor& border() {
    static const QColor color(56, 56, 54);
    return color;
}

const QColor& line() {
    static const QColor color(46, 46, 45);
    return color;
}

const QColor& ink() {
    static const QColor color(250, 250, 248);
    return color;
}

const QColor& inkSoft() {
    static const QColor color(180, 180, 176);
    return color;
}

const QColor& inkFaint() {
    static const QColor color(122, 122, 119);
    return color;
}

const QColor& coral() {
    static const QColor color(255, 77, 61);
    return color;
}

const QColor& coralDeep() {
    static const QColor color(165, 45, 36);
    return color;
}

const QColor& accent() {
    static const QColor color = coral();
    return color;
}

const QColor& hover() {
    // White at 5% alpha, which only lightens whatever it is painted over.
    static const QColor color = QColor::fromRgbF(1, 1, 1, 0.05f);
    return color;
}

const QColor& systemRed() {
    static const QColor color(255, 69, 58);
    return color;
}

const QColor& systemOrange() {
    static const QColor color(255, 159, 10);
    return color;
}

const QColor& systemYellow() {
    static const QColor color(255, 214, 10);
    return color;
}

const QColor& systemGreen() {
    static const QColor color(50, 215, 75);
    return color;
}

const QColor& systemBlue() {
    static const QColor color(10, 132, 255);
    return color;
}

const QColor& systemIndigo() {
    static const QColor color(94, 92, 230);
    return color;
}

const QColor& systemPurple() {
    static const QColor color(191, 90, 242);
    return color;
}

const QColor& systemPink() {
    static const QColor color(255, 55, 95);
    return color;
}

const QColor& systemGray() {
    static const QColor color(152, 152, 157);
    return color;
}

QColor withOpacity(const QColor& color, qreal opacity) {
    QColor shade = color;
    // The existing alpha is multiplied; for example, an opaque colour at 0.6 becomes 0.6, and one
    // already at 0.5 becomes 0.3.
    shade.setAlphaF(float(color.alphaF() * opacity));
    return shade;
}

namespace {

QFont makeFont(const QString& family, int pixelSize, Weight weight, qreal tracking) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    // The numeric value of Weight is passed straight through as QFont's weight.
    font.setWeight(QFont::Weight(int(weight)));
    // A tracking of zero leaves the default spacing; any other value adds that many pixels after
    // each character, and a negative value tightens the text.
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

} // namespace

QFont display(int pixelSize, Weight weight, qreal tracking) {
    return makeFont(displayFamily, pixelSize, weight, tracking);
}

QFont text(int pixelSize, Weight weight, qreal tracking) {
    return makeFont(textFamily, pixelSize, weight, tracking);
}

void registerFonts() {
    // The path is Qt's resource system, so the font files come from inside the application.
    registerFontsIn(QStringLiteral(":/Fonts"));
}

QStringList registerFontsIn(const QString& folder) {
    QStringList families;
    // Hidden files are included and the order is the directory's own; only ttf and otf suffixes
    // are loaded, in any letter case.
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const auto& entry : entries) {
        const auto extension = entry.suffix().toLower();
        if (extension != QLatin1String("ttf") && extension != QLatin1String("otf"))
            continue;
        const int id = QFontDatabase::addApplicationFont(entry.filePath());
        // A negative id means the file did not load, and it is skipped without notice.
        if (id >= 0)
            families += QFontDatabase::applicationFontFamilies(id);
    }
    // Several files of one family, such as its weights, each report the same family name.
    families.removeDuplicates();
    return families;
}

QPalette palette() {
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(role, color);
    };
    set(QPalette::Window, page());
    set(QPalette::WindowText, ink());
    set(QPalette::Base, card());
    set(QPalette::AlternateBase, selected());
    set(QPalette::Text, ink());
    set(QPalette::PlaceholderText, inkFaint());
    set(QPalette::Button, card());
    set(QPalette::ButtonText, ink());
    set(QPalette::BrightText, Qt::white);
    set(QPalette::Highlight, coral());
    set(QPalette::HighlightedText, Qt::white);
    set(QPalette::ToolTipBase, card());
    set(QPalette::ToolTipText, ink());
    set(QPalette::Link, coral());
    set(QPalette::LinkVisited, coralDeep());
    set(QPalette::Light, border());
    set(QPalette::Midlight, selected());
    set(QPalette::Mid, border());
    set(QPalette::Dark, line());
    set(QPalette::Shadow, QColor(0, 0, 0));
    // Disabled text turns faint, and a disabled selection shows in the selected grey instead of
    // coral.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, inkFaint());
    palette.setColor(QPalette::Disabled, QPalette::Highlight, selected());
    return palette;
}

void apply(QApplication& app) {
    // QApplication takes ownership of the style it is given.
    app.setStyle(new AppStyle);
    app.setPalette(palette());
    app.setFont(text(14));
}

} // namespace Theme
