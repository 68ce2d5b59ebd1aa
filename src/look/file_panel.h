#pragma once

#include <QFileDialog>

// The file panel every open and save panel of the application is: Qt's own, also where the
// desktop offers one of its own (that one speaks the system's language and asks its own
// questions), with the sizes and dates of its list in the interface language, opening at a size
// at which the name, size, type and date of a file read whole. A folder that is not there (any
// more) gives way to the home folder.
class FilePanel : public QFileDialog {
    Q_OBJECT
public:
    FilePanel(
        QWidget* parent, const QString& title, const QString& folder, const QString& filter = {});

    // Asks for existing files, one file or a folder in `folder`; empty when the panel is closed.
    // Several files are taken from the list and from the names typed, quoted ("a.md" "b.png").
    static QStringList chooseFiles(
        QWidget* parent, const QString& title, const QString& folder, const QString& filter = {});
    static QString chooseFile(
        QWidget* parent, const QString& title, const QString& folder, const QString& filter = {});
    static QString chooseFolder(QWidget* parent, const QString& title, const QString& folder);

private:
    void fitColumns();
};
