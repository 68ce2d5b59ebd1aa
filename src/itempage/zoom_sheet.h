#pragma once

#include <QDialog>
#include <QImage>

class AppState;

// A screenshot enlarged: the whole picture scaled to fit the sheet, following its size, over a
// row with "Zamknij" in the interface language. A file that is no picture leaves only the button.
class ZoomSheet : public QDialog {
    Q_OBJECT
public:
    ZoomSheet(AppState& state, const QString& path, QWidget* parent = nullptr);

    // Where the picture is drawn, in sheet coordinates; empty without a picture.
    QRect pictureRect() const;

private:
    QWidget* m_picture = nullptr;
};
