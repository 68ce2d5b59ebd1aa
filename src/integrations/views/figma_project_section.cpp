/*
 * Lists the Figma files pinned to a topic. Each row has a button that unlinks the file in the
 * application state, and below the rows is a button that opens the picker sheet. refresh rebuilds
 * the rows from the project's linked files when the configuration or the accounts change. It skips
 * the rebuild when neither the connection nor the pins differ from what m_shown records. Each row
 * keeps its file's name and key as dynamic properties, which fileNames and unpin read back.
 */
#include "integrations/views/figma_project_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "integrations/views/figma_picker_sheet.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/hover_icon_button.h"
#include "look/plain_text.h"
#include "look/sheet_dialog.h"
#include "look/symbol_view.h"
#include "look/theme.h"

namespace {

// Names of the dynamic properties under which each row widget keeps its file's name and key.
const char* const kFileName = "figmaFileName";
const char* const kFileKey = "figmaFileKey";

} // namespace

FigmaProjectSection::FigmaProjectSection(AppState& state, const QString& projectId, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_projectId(projectId) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = plainLabel(QStringLiteral("Figma"), Theme::text(14), Theme::ink());
    row->addWidget(label, 0, Qt::AlignTop);

    auto* content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    m_notice = plainLabel({}, Theme::text(13), Theme::inkSoft(), true);
    m_rows->addWidget(m_notice);
    // The factory builds the sheet only when it is presented, with the close function the dialog
    // supplies. m_picker is passed along with it.
    m_add = new GhostButton(L(QStringLiteral("Dodaj pliki z Figmy…")), QString(), false, [this] {
        SheetDialog::present(m_picker, this, [this](std::function<void()> close) {
            return new FigmaPickerSheet(m_state, m_projectId, std::move(close));
        });
    });
    m_rows->addWidget(m_add, 0, Qt::AlignLeft);
    row->addWidget(content, 1);

    connect(&m_state, &AppState::configChanged, this, &FigmaProjectSection::refresh);
    connect(&m_state, &AppState::accountsChanged, this, &FigmaProjectSection::refresh);
    refresh();
}

QStringList FigmaProjectSection::fileNames() const {
    QStringList names;
    for (const auto* fileRow : m_fileRows)
        names.append(fileRow->property(kFileName).toString());
    return names;
}

void FigmaProjectSection::unpin(int row) {
    // at() requires a valid row index. The key read from that row goes to the same unlink call the
    // row's own button makes.
    m_state.unlinkFigmaFile(m_fileRows.at(row)->property(kFileKey).toString(), m_projectId);
}

void FigmaProjectSection::refresh() {
    const bool connected = m_state.integrations.figmaAccount.has_value();
    const auto project = m_state.project(m_projectId);
    // Without an account the file list counts as empty, so disconnecting clears the rows too.
    const auto files = project && connected ? project->linkedFigmaFiles() : QList<FigmaLink>{};
    // Every keystroke in the topic's form changes the configuration: rows stay unless the pins
    // changed.
    if (m_shown && m_shown->first == connected && m_shown->second == files)
        return;
    m_shown = {connected, files};
    for (auto* fileRow : std::as_const(m_fileRows)) {
        // Out of sight at once: its unpin button may still be handling its click.
        fileRow->hide();
        fileRow->deleteLater();
    }
    m_fileRows.clear();

    // The add button is shown only when an account is connected. Otherwise the notice says where
    // to connect one and no rows are built.
    m_add->setVisible(connected);
    if (!connected) {
        m_notice->setText(L(QStringLiteral("Najpierw połącz Figmę: Ustawienia → Połączenia.")));
        m_notice->show();
        return;
    }
    m_notice->setText(
        L(QStringLiteral("Brak przypiętych plików — Vessamoor nic nie pobiera z Figmy.")));
    // This notice stays visible only while nothing is pinned.
    m_notice->setVisible(files.isEmpty());
    for (const auto& file : files) {
        auto* fileRow = new QWidget;
        fileRow->setProperty(kFileName, file.name);
        fileRow->setProperty(kFileKey, file.key);
        auto* layout = new QHBoxLayout(fileRow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(new SymbolView(QStringLiteral("doc.richtext"), 14, Theme::inkSoft()));
        auto* name = plainLabel(file.name, Theme::text(13), Theme::ink());
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(name, 1);
        // The key is copied into the lambda, so each button unlinks its own file.
        const auto key = file.key;
        layout->addWidget(new HoverIconButton(QStringLiteral("xmark.circle.fill"),
            L(QStringLiteral("Odepnij plik")), false, 18,
            [this, key] { m_state.unlinkFigmaFile(key, m_projectId); }));
        // Inserting before the last item keeps the add button at the bottom. With the notice and
        // the button in place, the first row goes to index 1 and the second to index 2, so the
        // rows follow the files' order.
        m_rows->insertWidget(m_rows->count() - 1, fileRow);
        m_fileRows.append(fileRow);
    }
}
