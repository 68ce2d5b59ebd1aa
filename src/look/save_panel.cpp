#include "look/save_panel.h"

#include <algorithm>

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>

#include "library/localization.h"

namespace SavePanel {
namespace {

// The suffix after the name's last dot is an extension the user gave when it is the kind's own or
// one the system knows as a file type; digits alone or a space make it part of the name.
bool isUsersOwnExtension(const QString& suffix, const QString& extension) {
    if (suffix.compare(extension, Qt::CaseInsensitive) == 0)
        return true;
    const bool digitsOnly
        = std::all_of(suffix.cbegin(), suffix.cend(), [](QChar c) { return c.isDigit(); });
    const bool spaced
        = std::any_of(suffix.cbegin(), suffix.cend(), [](QChar c) { return c.isSpace(); });
    if (digitsOnly || spaced)
        return false;
    const QMimeDatabase types;
    return !types.mimeTypesForFileName(QStringLiteral("x.") + suffix).isEmpty();
}

bool replaceAllowed(QWidget* panel, const QString& path) {
    QMessageBox question(QMessageBox::Warning, panel->windowTitle(),
        L(QStringLiteral("Plik „{}” już istnieje. Czy chcesz go zastąpić?"),
            {QFileInfo(path).fileName()}),
        QMessageBox::NoButton, panel);
    auto* replace = question.addButton(L(QStringLiteral("Zastąp")), QMessageBox::AcceptRole);
    question.setDefaultButton(
        question.addButton(L(QStringLiteral("Anuluj")), QMessageBox::RejectRole));
    question.exec();
    return question.clickedButton() == replace;
}

// Qt's own panel, also where the desktop offers one of its own: that one would ask about
// replacing the name as typed, before the extension is added.
class Panel : public QFileDialog {
public:
    Panel(QWidget* parent, const QString& title, const QString& proposedPath, const QString& filter,
        const QString& extension)
        : QFileDialog(parent, title, proposedPath, filter)
        , m_extension(extension) {
        setAcceptMode(AcceptSave);
        setOptions(DontUseNativeDialog | DontConfirmOverwrite);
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
        const auto path = withExtension(typed, m_extension);
        if (QFileInfo(path).isDir()) {
            setDirectory(path);
            return;
        }
        if (QFileInfo::exists(path) && !replaceAllowed(this, path))
            return;
        m_chosen = path;
        QDialog::accept();
    }

private:
    QString m_extension;
    QString m_chosen;
};

} // namespace

QString withExtension(const QString& path, const QString& extension) {
    const auto name = QFileInfo(path).fileName();
    if (extension.isEmpty() || name.isEmpty())
        return path;
    if (name.endsWith(u'.'))
        return path + extension;
    const auto dot = name.lastIndexOf(u'.');
    if (dot > 0 && isUsersOwnExtension(name.mid(dot + 1), extension))
        return path;
    return path + u'.' + extension;
}

QString ask(QWidget* parent, const QString& title, const QString& proposedPath,
    const QString& extension, const QString& filter) {
    Panel panel(parent, title, proposedPath, filter, extension);
    return panel.exec() == QDialog::Accepted ? panel.chosen() : QString();
}

} // namespace SavePanel
