#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

// The application's one dark look: colour tokens, the two font families and the palette
// that system-drawn controls (menus, fields, tooltips) take. Measures are device-independent
// pixels, the unit the design's "points" map to.
namespace Theme {

// Colour tokens (sRGB). Each is created on first use and then shared.
const QColor& page(); // pages, item page, onboarding, sign-in
const QColor& sidebar(); // sidebar and recording bar
const QColor& card(); // cards, panels, edit fields
const QColor& box(); // Ask bar and local search field; the value of card()
const QColor& selected(); // selected sidebar row, selected or pressed controls
const QColor& border(); // 1-pixel outlines of cards, chips and fields
const QColor& line(); // dividers
const QColor& ink(); // primary text and icons
const QColor& inkSoft(); // secondary text
const QColor& inkFaint(); // tertiary text, counts, hints, idle icons
const QColor& coral(); // the accent
const QColor& coralDeep(); // the sidebar record button while recording
const QColor& accent(); // accent of the Ask bar; the value of coral()
const QColor& hover(); // white at 5 %: the element under the pointer

// The standard signal colours of the dark scheme, for status marks.
const QColor& systemRed();
const QColor& systemOrange();
const QColor& systemYellow();
const QColor& systemGreen();
const QColor& systemBlue();
const QColor& systemIndigo();
const QColor& systemPurple();
const QColor& systemPink();
const QColor& systemGray();

// A shade of a token: the same colour at the given opacity (multiplied with its own).
QColor withOpacity(const QColor& color, qreal opacity);

// The two families, exactly as named inside the shipped font files.
inline const QString displayFamily = QStringLiteral("Manrope");
inline const QString textFamily = QStringLiteral("Source Sans 3");

enum class Weight { regular = 400, medium = 500, semibold = 600, bold = 700 };

// Display type ("Manrope"): titles, headings, kickers, large numbers.
QFont display(int pixelSize, Weight weight, qreal tracking = 0);
// Text type ("Source Sans 3"): everything else.
QFont text(int pixelSize, Weight weight = Weight::regular, qreal tracking = 0);

// Registers the shipped fonts (":/Fonts") for this process. Never fails: a missing folder
// or a file that does not load leaves text in the system font.
void registerFonts();
// Registers every .ttf/.otf file (any letter case) directly inside the folder; returns the
// families that loaded.
QStringList registerFontsIn(const QString& folder);

// The dark palette built from the tokens.
QPalette palette();
// The app's style (Fusion with the app's own touches), the dark palette and the text type as
// the default font.
void apply(QApplication& app);

} // namespace Theme
