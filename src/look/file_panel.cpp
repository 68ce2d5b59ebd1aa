#include "look/file_panel.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMimeDatabase>
#include <QScreen>
#include <QTreeView>

#include "library/localization.h"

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
    FilePanel panel(parent, title, folder, filter);
    panel.setFileMode(ExistingFiles);
    return panel.exec() == Accepted ? panel.selectedFiles() : QStringList();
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
