/*
 * Runs a FilePanel in save mode that checks the file to be written itself: on accept it adds the
 * extension with withExtension(), opens folders instead of accepting them, asks before replacing
 * an existing file and keeps the final path for ask() to return. Qt's own replace question is
 * switched off so that only the question about the completed path is asked.
 */
#include "look/save_panel.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "library/localization.h"
#include "library/panel_folders.h"
#include "look/file_panel.h"

namespace SavePanel {
namespace {

bool replaceAllowed(QWidget* panel, const QString& path) {
    QMessageBox question(QMessageBox::Warning, panel->windowTitle(),
        L(QStringLiteral("Plik „{}” już istnieje. Czy chcesz go zastąpić?"),
            {QFileInfo(path).fileName()}),
        QMessageBox::NoButton, panel);
    auto* replace = question.addButton(L(QStringLiteral("Zastąp")), QMessageBox::AcceptRole);
    question.setDefaultButton(
        question.addButton(L(QStringLiteral("Anuluj")), QMessageBox::RejectRole));
    // Anything but the Replace button, closing the box included, counts as a refusal.
    question.exec();
    return question.clickedButton() == replace;
}

// Qt's own question about replacing a file would ask about the name as typed, before the
// extension is added.
class Panel : public FilePanel {
public:
    Panel(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter,
        const QString& extension)
        : FilePanel(parent, title, PanelFolders::start(PanelFolders::Use::save), filter)
        , m_extension(extension) {
        setAcceptMode(AcceptSave);
        // Replacing is asked about in accept() instead.
        setOption(DontConfirmOverwrite);
        selectFile(proposedName);
    }

    const QString& chosen() const { return m_chosen; }

protected:
    void accept() override {
        const auto typed = selectedFiles().value(0);
        // A folder typed or chosen opens, as the panel does by itself.
        if (typed.isEmpty() || QFileInfo(typed).isDir()) {
            QFileDialog::accept();
            return;
        }
        // A name may only turn into a folder's once the extension is added, e.g. "zapis" with
        // "pdf" gives "zapis.pdf".
        const auto path = withExtension(typed, m_extension);
        if (QFileInfo(path).isDir()) {
            // That folder is entered rather than written over.
            setDirectory(path);
            return;
        }
        // Declining leaves the panel open for another name.
        if (QFileInfo::exists(path) && !replaceAllowed(this, path))
            return;
        // Its folder is remembered once the file is written there (AppState::finishSave).
        m_chosen = path;
        // Skips QFileDialog::accept, so the panel's own handling of the typed name does not run
        // again; the dialog just closes as accepted.
        QDialog::accept();
    }

private:
    QString m_extension;
    QString m_chosen;
};

} // namespace

QString withExtension(const QString& path, const QString& extension) {
    const auto name = QFileInfo(path).fileName();
    // With no extension to add, or no file name (a path ending in a separator), the path stays as
    // it is.
    if (extension.isEmpty() || name.isEmpty())
        return path;
    if (name.endsWith(u'.'))
        return path + extension;
    const auto dot = name.lastIndexOf(u'.');
    // dot > 0, so a hidden file's leading dot is not an extension: ".pdf" with "pdf" gives
    // ".pdf.pdf", while "Raport.PDF" stays as it is.
    if (dot > 0 && name.sliced(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    return path + u'.' + extension;
}

QString ask(QWidget* parent, const QString& title, const QString& proposedName,
    const QString& extension, const QString& filter) {
    Panel panel(parent, title, proposedName, filter, extension);
    // A cancelled or closed panel gives an empty string.
    return panel.exec() == QDialog::Accepted ? panel.chosen() : QString();
}

} // namespace SavePanel
