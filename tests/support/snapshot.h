#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

// Pictures of widgets rendered offscreen, saved as PNG files under "snapshots/" beside the
// test executable (in the build folder) so a person can look at them.
namespace Snapshot {

// Applies the app's look (fonts, palette) once per process; call before building widgets.
void useTheme();

// The widget at its size hint (unless already resized), laid out and grabbed.
QImage grab(QWidget* widget);

// The widget `width` wide and as tall as that width asks (its size hint's height when its
// height does not follow its width), laid out and grabbed.
QImage grabAt(QWidget* widget, int width);

// Moves the pointer onto (or off) the widget as far as the widget can tell.
void setHovered(QWidget* widget, bool hovered);

// Whether the picture shows a sheet's edge: the border's colour at every corner and the raised
// colour just inside the border near the bottom left, where every sheet keeps a margin.
bool showsSheetFrame(const QImage& image);

QString folder();
// Saves the image and returns the file's path.
QString save(const QImage& image, const QString& name);

// A labelled column of pictures on the page colour, saved as one file.
class Sheet {
public:
    void add(const QString& label, QWidget* widget);
    void add(const QString& label, const QImage& image);
    QString save(const QString& name) const;

private:
    QList<std::pair<QString, QImage>> m_rows;
};

} // namespace Snapshot
