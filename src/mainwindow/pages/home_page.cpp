/*
 * Builds the start page as one scrolling column: title, tagline, the Ask bar scoped to Nav::home,
 * a reminder of the hot keys, the triage section, the to-dos and the recent items. A drop is
 * handed to AppState::handleDrop for the place AppState::target gave for the navigation when the
 * page was built. The titles of the triage and to-do sections follow their lists through
 * countChanged, and the triage section hides at zero. The recent list reads ItemListModel through
 * ScopeItemsFilter, capped at recentCount, and builds an ItemMenu afresh for each menu request.
 */
#include "mainwindow/pages/home_page.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"
#include "appstate/scope_items_filter.h"
#include "library/localization.h"
#include "look/flow_row.h"
#include "look/paragraph.h"
#include "look/plain_text.h"
#include "look/section_title.h"
#include "look/theme.h"
#include "mainwindow/ask_or_search.h"
#include "mainwindow/item_list_view.h"
#include "mainwindow/item_menu.h"
#include "mainwindow/page_title.h"
#include "mainwindow/todo_list.h"
#include "mainwindow/triage_list.h"

namespace {

// The keys of a hot key on a faint rounded plate.
class KeyCap : public QWidget {
public:
    explicit KeyCap(const QString& keys)
        : m_keys(keys) {
        // A fixed-pitch system font at 11 px. The fixed size policy makes sizeHint alone decide
        // the plate's size.
        auto font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        setFont(font);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Text width plus 10 and line height plus 4, so the centred keys get about 5 px on each
        // side and 2 px above and below; for example, keys 60 px wide in a 14 px line give a plate
        // of 70×18.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(m_keys) + 10, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // No pen while filling, so the plate has no outline; the pen is set again only for the
        // text.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::hover());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setPen(Theme::inkSoft());
        painter.drawText(rect(), Qt::AlignCenter, m_keys);
    }

private:
    QString m_keys;
};

// The three global hot keys, as a reminder; they are registered elsewhere. The hints wrap onto
// further lines in a narrow window.
QWidget* shortcuts() {
    auto* row = new QWidget;
    auto* flow = new FlowRow(18, row);
    const std::pair<const char*, const char*> hints[] = {
        {"Ctrl+Alt+N", "nowa notatka głosowa"},
        {"Ctrl+Alt+S", "zrzut okna w trakcie notatki"},
        {"Ctrl+Alt+D", "dopnij okno (Gmail, Figma…) + skopiowany tekst"},
    };
    // Each hint is one widget holding a key plate and its text 5 px apart, so the flow wraps whole
    // hints and never splits a key from its text.
    for (const auto& [keys, text] : hints) {
        auto* hint = new QWidget;
        auto* layout = new QHBoxLayout(hint);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(5);
        layout->addWidget(new KeyCap(QString::fromUtf8(keys)));
        layout->addWidget(
            plainLabel(L(QString::fromUtf8(text)), Theme::text(12), Theme::inkSoft()));
        flow->addWidget(hint);
    }
    return row;
}

} // namespace

// The drop target is worked out once, from state.nav at construction. The lambda holds state by
// reference, so AppState must outlive the page.
HomePage::HomePage(AppState& state, QWidget* parent)
    : PageScroll(
        state.target(state.nav),
        [&state](const QMimeData& data, const Place& target) {
            // In-process item rows are told apart by ItemDrag's own token.
            return state.handleDrop(data, true, target.projectId, target.groupId);
        },
        parent) {
    addContent(new PageTitle(L(QStringLiteral("Home")), L(QStringLiteral("Dzień dobry")), false));

    addSpace(10);
    addContent(new Paragraph(L(QStringLiteral("Jedno źródło prawdy: rozmowy, maile, zrzuty i "
                                              "pliki — połączone przez AI.")),
        Theme::text(17), Theme::inkSoft()));
    addSpace(24);
    m_ask = new AskOrSearch(state, Nav::home(),
        L(QStringLiteral("Zapytaj o wszystkie tematy… np. „Co zgłosił Tymoteusz w zeszłym "
                         "tygodniu?”")));
    addContent(m_ask);
    addSpace(14);
    addContent(shortcuts());

    // Material to file, only while the inbox holds some.
    auto* triage = new QWidget;
    auto* triageColumn = new QVBoxLayout(triage);
    triageColumn->setContentsMargins(0, 0, 0, 0);
    triageColumn->setSpacing(0);
    auto* triageTitle = new SectionTitle(L(QStringLiteral("Do przypisania")));
    triageColumn->addWidget(triageTitle);
    m_triage = new TriageList(state);
    triageColumn->addWidget(m_triage);
    // Sets the section's count and shows the section only for a positive count; at 0 the whole "Do
    // przypisania" block is hidden.
    const auto followTriage = [triage, triageTitle](int count) {
        triageTitle->setCount(count);
        triage->setVisible(count > 0);
    };
    // The page is the context, so the connection ends when the page is destroyed.
    connect(m_triage, &TriageList::countChanged, this, followTriage);
    // Shown only once in the page: a widget without a parent would show as a window.
    addContent(triage);
    // Called once now so the title and visibility are right before the list first signals a
    // change.
    followTriage(m_triage->count());

    auto* todoTitle = new SectionTitle(L(QStringLiteral("Do zrobienia")));
    addContent(todoTitle);
    // Made in the page: below a long triage list its rows wait for the page to be laid out.
    m_todos = new TodoList(state, Nav::home(), true, column());
    connect(m_todos, &TodoList::countChanged, todoTitle, &SectionTitle::setCount);
    // The first count is set by hand; the connection above covers only later changes.
    todoTitle->setCount(m_todos->count());
    addContent(m_todos);

    addContent(new SectionTitle(L(QStringLiteral("Ostatnie"))));
    // The model and the filter are parented to the page and are deleted with it.
    auto* items = new ItemListModel(state, ItemListModel::Source::items, this);
    auto* recent = new ScopeItemsFilter(state, Nav::home(), recentCount, items, this);
    m_recent = new ItemListView(state, recent, true);
    connect(m_recent, &ItemListView::itemMenuRequested, this,
        [this, &state](const SessionItem& item, const QPoint& at) {
            QMenu menu(this);
            ItemMenu::addEntries(menu, state, item);
            menu.exec(at);
        });
    addContent(m_recent);
}
