#include "look/file_panel.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QScreen>
#include <QTreeView>

#include "library/localization.h"
#include "look/typed_names.h"

namespace {

// The columns of Qt's file list.
enum Column { nameColumn, sizeColumn, typeColumn, modifiedColumn };

// Qt writes the sizes and dates of its file list in the system's locale, whatever the
// application's: those two columns are written again in the interface language. Type names
// follow the default locale, which is the interface's.
class InterfaceLanguageFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto given = QIdentityProxyModel::data(index, role);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // A folder has no size shown, a file not yet looked at no date.
        if (role != Qt::DisplayRole || !files || given.toString().isEmpty())
            return given;
        const auto file = mapToSource(index);
        switch (index.column()) {
        case sizeColumn:
            return UILang::locale().formattedDataSize(files->size(file));
        case modifiedColumn:
            return UILang::locale().toString(files->lastModified(file), QLocale::ShortFormat);
        default:
            return given;
        }
    }
};

// The widest texts each column shows for the files the application saves and takes in.
QStringList typeSamples() {
    const QMimeDatabase types;
    QStringList samples;
    for (const auto* name : {"text/markdown", "application/pdf", "audio/mp4", "text/plain",
             "message/rfc822", "image/png"})
        samples.append(types.mimeTypeForName(QString::fromLatin1(name)).comment());
    return samples;
}

QStringList samplesOf(Column column) {
    const auto locale = UILang::locale();
    switch (column) {
    case sizeColumn:
        return {locale.formattedDataSize(1024 * 1024 - 11)}; // 1023.99 KiB
    case typeColumn:
        return typeSamples();
    case modifiedColumn:
        return {
            locale.toString(QDateTime(QDate(2026, 12, 28), QTime(22, 58)), QLocale::ShortFormat)};
    case nameColumn:
        break;
    }
    return {};
}

// The panel opens this large where the screen has room: the places, a name and the three
// columns beside it, and a dozen files.
constexpr QSize kOpeningSize(780, 500);
constexpr int kScreenMargin = 16;

// What a panel's name field and list name: the files, each once, and what cannot be taken.
struct Named {
    QStringList files;
    QStringList missing; // names of nothing, as typed
    QStringList folderNames; // as typed
    QStringList folders;
    QStringList selectedFolders;

    bool folderAmongOthers() const {
        return !folders.isEmpty() && folders.size() + files.size() > 1;
    }
};

// `selected`: the names of the files selected in the list, which the panel wrote into the name
// field.
Named namedIn(const QFileDialog& panel, const QStringList& selected) {
    Named named;
    const auto take = [&](const QString& path) {
        if (!named.files.contains(path))
            named.files.append(path);
    };
    const auto shown = panel.directory();
    const auto* nameField = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    for (const auto& name : TypedNames::split(nameField->text(), shown, selected)) {
        const QFileInfo typed(TypedNames::pathOf(name, shown));
        if (!typed.exists()) {
            named.missing.append(name);
        } else if (typed.isDir()) {
            named.folderNames.append(name);
            named.folders.append(typed.absoluteFilePath());
        } else {
            take(typed.absoluteFilePath());
        }
    }
    const auto* list = panel.findChild<QListView*>(QStringLiteral("listView"));
    for (const auto& row : list->selectionModel()->selectedRows()) {
        const QFileInfo selected(row.data(QFileSystemModel::FilePathRole).toString());
        if (selected.isDir())
            named.selectedFolders.append(selected.absoluteFilePath());
        else
            take(selected.absoluteFilePath());
    }
    return named;
}

QString quotedNames(const QStringList& names) {
    QStringList quoted;
    for (const auto& name : names)
        quoted.append(L(QStringLiteral("„{}”"), {name}));
    return quoted.join(QStringLiteral(", "));
}

void tellUntaken(QWidget* panel, const Named& named) {
    QStringList problems;
    if (!named.missing.isEmpty()) {
        problems.append(L(QStringLiteral("Nie znaleziono: {}. Popraw nazwy i spróbuj ponownie."),
            {quotedNames(named.missing)}));
    }
    if (named.folderAmongOthers()) {
        problems.append(L(QStringLiteral("Foldery nie są tu przyjmowane: {}. Otwórz folder, żeby "
                                         "wybrać z niego pliki."),
            {quotedNames(named.folderNames)}));
    }
    QMessageBox message(QMessageBox::Warning, panel->windowTitle(), problems.join(u'\n'),
        QMessageBox::NoButton, panel);
    message.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    message.exec();
}

// A panel for several existing files. It takes every file named in its name field as well as
// the files selected in its list: Qt's own takes the list's selection alone, which holds only
// some of the names typed. A name it cannot take is told, and the panel stays open as it was.
class FilesPanel : public FilePanel {
public:
    FilesPanel(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
        : FilePanel(parent, title, folder, filter) {
        setFileMode(ExistingFiles);
        // The names the panel writes for the files selected in its list, kept as they are chosen
        // there: the field alone cannot tell such a name's own quotes from those around it, and
        // typing into the field changes the selection the way the field reads to Qt.
        auto* list = findChild<QListView*>(QStringLiteral("listView"));
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list] {
            if (!nameField()->hasFocus())
                m_selected = selectedFileNames(*list);
        });
        connect(this, &QFileDialog::directoryEntered, this, [this] { m_selected.clear(); });
    }

    const QStringList& chosen() const { return m_chosen; }

protected:
    void accept() override {
        const auto named = namedIn(*this, m_selected);
        if (!named.missing.isEmpty() || named.folderAmongOthers()) {
            tellUntaken(this, named);
            return;
        }
        if (named.files.isEmpty()) {
            // A folder alone opens, as in Qt's own panel; one selected in the list is left out of
            // the name field, as Qt leaves it.
            const auto opened
                = named.folders.isEmpty() ? named.selectedFolders.value(0) : named.folders.first();
            if (!opened.isEmpty()) {
                setDirectory(opened);
                nameField()->clear();
            }
            return;
        }
        m_chosen = named.files;
        QDialog::accept();
    }

private:
    QLineEdit* nameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    static QStringList selectedFileNames(const QListView& list) {
        QStringList names;
        for (const auto& row : list.selectionModel()->selectedRows()) {
            const QFileInfo selected(row.data(QFileSystemModel::FilePathRole).toString());
            if (!selected.isDir())
                names.append(selected.fileName());
        }
        return names;
    }

    QStringList m_selected;
    QStringList m_chosen;
};

} // namespace

FilePanel::FilePanel(
    QWidget* parent, const QString& title, const QString& folder, const QString& filter)
    : QFileDialog(parent, title, QFileInfo(folder).isDir() ? folder : QDir::homePath(), filter) {
    setOption(DontUseNativeDialog);
    setProxyModel(new InterfaceLanguageFiles(this));
    fitColumns();
    auto size = kOpeningSize;
    if (const auto* shown = parent ? parent->screen() : screen())
        size = size.boundedTo(
            shown->availableGeometry().size() - QSize(2 * kScreenMargin, 2 * kScreenMargin));
    resize(size);
}

// The name takes the room the other columns leave; each of them is at least as wide as its
// heading and its widest usual text.
void FilePanel::fitColumns() {
    auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    list->ensurePolished();
    const QFontMetrics metrics(list->font());
    const int padding = 2 * metrics.averageCharWidth();
    auto* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    for (const auto column : {sizeColumn, typeColumn, modifiedColumn}) {
        int width = header->sectionSizeHint(column);
        for (const auto& text : samplesOf(column))
            width = std::max(width, metrics.horizontalAdvance(text) + padding);
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, std::max(width, header->sectionSize(column)));
    }
}

QStringList FilePanel::chooseFiles(
    QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
    FilesPanel panel(parent, title, folder, filter);
    return panel.exec() == Accepted ? panel.chosen() : QStringList();
}

QString FilePanel::chooseFile(
    QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
    FilePanel panel(parent, title, folder, filter);
    panel.setFileMode(ExistingFile);
    return panel.exec() == Accepted ? panel.selectedFiles().value(0) : QString();
}

QString FilePanel::chooseFolder(QWidget* parent, const QString& title, const QString& folder) {
    FilePanel panel(parent, title, folder);
    panel.setFileMode(Directory);
    panel.setOption(ShowDirsOnly);
    return panel.exec() == Accepted ? panel.selectedFiles().value(0) : QString();
}
