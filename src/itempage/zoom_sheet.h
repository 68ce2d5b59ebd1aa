#pragma once

#include <QDialog>
#include <QImage>

// A screenshot enlarged: the whole picture scaled to fit the sheet, following its size, over a
// row with "Zamknij". A file that is no picture leaves only the button.
class ZoomSheet : public QDialog {
    Q_OBJECT
public:
    explicit ZoomSheet(const QString& path, QWidget* parent = nullptr);

    // Where the picture is drawn, in sheet coordinates; empty without a picture.
    QRect pictureRect() const;

private:
    QWidget* m_picture = nullptr;
};
