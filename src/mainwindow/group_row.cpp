/*
 * A HoverRow for a child group: a click navigates to the group, and dropped material is filed into
 * it through AppState::handleDrop. The content is built once from the group and its count. The row
 * keeps only the group's id and looks the group up again when something is dropped.
 */
#include "mainwindow/group_row.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>

#include "appstate/app_state.h"
#include "look/one_line_label.h"
#include "look/plain_text.h"
#include "look/symbol_view.h"
#include "look/theme.h"
#include "mainwindow/page_scroll.h"

namespace {

QWidget* rowContent(const ItemGroup& group, qsizetype count) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* symbol = new SymbolView(QStringLiteral("folder"), 15, Theme::inkSoft());
    symbol->setFixedWidth(18);
    row->addWidget(symbol);
    row->addWidget(new OneLineLabel(group.name, Theme::text(15), Theme::ink()), 1);
    row->addWidget(plainLabel(QString::number(count), Theme::text(15), Theme::inkFaint()));
    return content;
}

} // namespace

GroupRow::GroupRow(AppState& state, const ItemGroup& group, qsizetype count, QWidget* parent)
    : HoverRow(
        rowContent(group, count), [&state, id = group.id] { state.setNav(Nav::group(id)); }, parent)
    , m_state(state)
    , m_groupId(group.id) {
    setAcceptDrops(true);
}

bool GroupRow::takeDrop(const QMimeData& data) {
    // The group is looked up at drop time, so a group deleted since the row was built refuses the
    // drop.
    const auto match = m_state.group(m_groupId);
    if (!match)
        return false;
    return m_state.handleDrop(data, true, match->project.id, m_groupId);
}

void GroupRow::dragEnterEvent(QDragEnterEvent* event) {
    // On entry only the kind of data is checked, through PageScroll. Whether it can be filed is
    // decided at the drop.
    if (event->mimeData() && PageScroll::offersDroppable(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupRow::dropEvent(QDropEvent* event) {
    // A drop that files nothing is ignored, so the source learns that nothing was taken.
    if (event->mimeData() && takeDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}
