/*
 * A search field with result rows under it. Each edit of the field, and each change of the items,
 * runs the search again in this scope, and the rows are rebuilt only when what they show differs.
 * hitContent builds what one row shows. follow searches and rebuilds. rows() gives RowKeys the
 * current row buttons for keyboard moves. A request for focus is taken only by a search whose
 * scope is home.
 */
#include "mainwindow/local_search.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/graphemes.h"
#include "library/localization.h"
#include "library/short_date_formatter.h"
#include "look/hover_row.h"
#include "look/one_line_label.h"
#include "look/plain_text.h"
#include "look/row_keys.h"
#include "look/scroll_into_view.h"
#include "look/symbol_view.h"
#include "look/theme.h"

namespace {

// A hit: the item's symbol, title and date, and under them the text around the match.
QWidget* hitContent(const SearchHit& hit) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new SymbolView(SessionItem::icon(hit.item.meta.kind), 14, Theme::inkSoft()));
    auto* title = itemTitleLabel(hit.item, Theme::text(15), Theme::ink());
    // An ignored horizontal size policy lets a long title shrink below its text width instead of
    // widening the row; its stretch gives it the room between the symbol and the date.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(title, 1);
    head->addWidget(plainLabel(ShortDateFormatter::shared().format(hit.item.meta.startedAt),
        Theme::text(12), Theme::inkFaint()));
    column->addLayout(head);
    auto* snippet = plainLabel(hit.snippet, Theme::text(12), Theme::inkSoft(), true);
    // At most two lines.
    snippet->setMaximumHeight(2 * QFontMetrics(snippet->font()).lineSpacing());
    column->addWidget(snippet);
    return content;
}

} // namespace

LocalSearch::LocalSearch(AppState& state, const Nav& scope, QWidget* parent)
    : FieldBox(Theme::coral(), parent)
    , m_state(state)
    , m_scope(scope) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* input = new QHBoxLayout;
    input->setSpacing(8);
    input->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 14, Theme::inkSoft()));
    m_field = plainField(L(QStringLiteral("Szukaj w transkrypcjach, mailach i notatkach…")));
    watch(m_field);
    input->addWidget(m_field, 1);
    m_clear = new SymbolButton(
        QStringLiteral("xmark.circle.fill"), 14, Theme::inkFaint(), [this] { m_field->clear(); });
    input->addWidget(m_clear);
    column->addLayout(input);

    m_results = new QWidget;
    auto* results = new QVBoxLayout(m_results);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(0);
    m_empty = plainLabel(L(QStringLiteral("Brak wyników.")), Theme::text(13), Theme::inkFaint());
    results->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    results->addLayout(m_rows);
    column->addWidget(m_results);
    // RowKeys gets a function, not a list, because follow replaces the rows, so it asks for the
    // current ones each time.
    new RowKeys(*m_field, *m_results, [this] { return rows(); });

    connect(m_field, &QLineEdit::textChanged, this, &LocalSearch::follow);
    connect(&state, &AppState::itemsChanged, this, &LocalSearch::follow);
    connect(&state, &AppState::askFocusRequested, this, [this] {
        // Searches in other scopes ignore the request, so only the home one takes the keyboard.
        if (m_scope.kind != Nav::Kind::home)
            return;
        m_field->setFocus(Qt::ShortcutFocusReason);
        scrollIntoView(m_field);
    });
    // Sets the button, the results block and the empty line for the starting text before anything
    // is typed.
    follow();
}

QList<QAbstractButton*> LocalSearch::rows() const {
    QList<QAbstractButton*> shown;
    for (int i = 0; i < m_rows->count(); ++i)
        shown.append(static_cast<HoverRow*>(m_rows->itemAt(i)->widget()));
    return shown;
}

void LocalSearch::follow() {
    const auto query = m_field->text();
    m_clear->setVisible(!query.isEmpty());
    // Two characters as the reader counts them.
    const bool searching = Graphemes::cut(query, 1).has_value();
    // A one-character query runs no search and hides the results block.
    m_results->setVisible(searching);
    auto hits = searching ? m_state.search(query, m_scope) : QList<SearchHit>{};
    // Keeps at most the first maxRows (20) hits.
    hits = hits.first(std::min(maxRows, hits.size()));
    m_empty->setVisible(hits.isEmpty());

    // Rows are made again only when what they show changed, so the one under the pointer stays.
    QStringList shown;
    for (const auto& hit : hits) {
        // A row's key joins the id, title, snippet and start date with a separator character, so a
        // change in any one of them rebuilds the rows.
        shown.append(hit.item.id + u'\x1f' + hit.item.distinctTitle() + u'\x1f' + hit.snippet
            + u'\x1f' + hit.item.meta.startedAt.toString(Qt::ISODate));
    }
    if (shown == m_shown)
        return;
    m_shown = shown;
    // takeAt returns null once the layout is empty, which ends the loop. Each widget is hidden at
    // once and deleted once control returns to the event loop, while `delete entry` frees only the
    // layout item.
    while (auto* entry = m_rows->takeAt(0)) {
        entry->widget()->hide();
        entry->widget()->deleteLater();
        delete entry;
    }
    for (const auto& hit : hits) {
        // The id is captured by value, so the row opens the item by its id through setNav, not
        // through the hit.
        const auto id = hit.item.id;
        m_rows->addWidget(
            new HoverRow(hitContent(hit), [this, id] { m_state.setNav(Nav::item(id)); }));
    }
}
