/*
 * Builds the "Do zrobienia" column, one row per change request in the item's result. Each row has
 * a clickable head line (done box, title, optional urgent badge) over a details block of labelled
 * fields and an optional screenshot link. Whether a row's details show depends on m_expanded,
 * which starts as the caller's set. toggleExpanded flips one id in that set, shows or hides the
 * stored details widget, and emits the whole set so the page can keep it across rebuilds. Ticking
 * a box and following a screenshot link only emit signals.
 */
#include "itempage/changes_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "itempage/item_page_values.h"
#include "library/localization.h"
#include "look/check_box.h"
#include "look/hover_button.h"
#include "look/link_button.h"
#include "look/plain_text.h"
#include "look/section_title.h"
#include "look/selectable_label.h"
#include "look/theme.h"

namespace {

// Gap between the done box and the title. It is also part of the details' left margin, so the
// details line up under the title text.
constexpr int kBoxGap = 16;

// The done box: the check box look inside a plain button.
class DoneBox : public HoverButton {
public:
    // The button paints nothing itself, so what shows is only the CheckBox child sized to fill it.
    DoneBox(bool checked, std::function<void()> action)
        : HoverButton(std::move(action)) {
        setFixedSize(CheckBox::side, CheckBox::side);
        setCursor(Qt::PointingHandCursor);
        new CheckBox(checked, this);
    }

protected:
    void paintEvent(QPaintEvent*) override { }
};

// The head line of a row: a click anywhere outside the box folds the details.
class HeadLine : public QWidget {
public:
    explicit HeadLine(std::function<void()> onClick)
        : m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release counts only if it is still inside the head line, so pressing and then dragging
        // out does not fold the row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

QLabel* selectable(const QString& text, const QColor& color) {
    return new SelectableLabel(text, Theme::text(14), color);
}

// One labelled line of the details: the label in a 100-point column, the value wrapping.
QWidget* field(const QString& label, const QString& value) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* name = selectable(label, Theme::inkFaint());
    name->setFixedWidth(100);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(selectable(value, Theme::inkSoft()), 1);
    return line;
}

// A missing value and an empty one are treated the same, so neither gets a line in the details.
bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// Prefixes each entry with the mark and joins the results with newlines. For example, {"a","b"}
// with "• " gives "• a\n• b".
QString lines(const QStringList& entries, const QString& mark) {
    QStringList marked;
    for (const auto& entry : entries)
        marked << mark + entry;
    return marked.join(u'\n');
}

} // namespace

// The fields come in a fixed order: Gdzie, Co, Dlaczego, Cytat, Gotowe, gdy, Powiązane. A time
// shows only as part of the quote: a quote "x" with time "01:20" becomes „x” (01:20). A time
// without a quote is not shown at all.
QList<std::pair<QString, QString>> changeRequestFields(const NoteResult::ChangeRequest& request) {
    QList<std::pair<QString, QString>> fields;
    if (present(request.location))
        fields.append({L("Gdzie"), *request.location});
    if (present(request.what))
        fields.append({L("Co"), *request.what});
    if (present(request.why))
        fields.append({L("Dlaczego"), *request.why});
    if (present(request.quote)) {
        auto quote = QStringLiteral("„") + *request.quote + QStringLiteral("”");
        if (request.time)
            quote += QStringLiteral(" (") + *request.time + u')';
        fields.append({L("Cytat"), quote});
    }
    if (request.acceptance && !request.acceptance->isEmpty())
        fields.append({L("Gotowe, gdy"), lines(*request.acceptance, QStringLiteral("• "))});
    if (request.related && !request.related->isEmpty())
        fields.append({L("Powiązane"), lines(*request.related, QStringLiteral("↗ "))});
    return fields;
}

ChangesColumn::ChangesColumn(
    const SessionItem& item, const QSet<QString>& expanded, QWidget* parent)
    : QWidget(parent)
    , m_expanded(expanded) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionTitle(L("Do zrobienia")));
    // With no result, or no change requests in it, the column holds only its title.
    const auto requests = item.result && item.result->changeRequests
        ? *item.result->changeRequests
        : QList<NoteResult::ChangeRequest>();
    for (const auto& request : requests) {
        // The done state comes from the item's doneCRs set, not from the request itself.
        const bool done = item.doneCRs.contains(request.id);
        auto* rowWidget = new QWidget;
        auto* row = new QVBoxLayout(rowWidget);
        row->setContentsMargins(0, 11, 0, 11);
        row->setSpacing(10);

        const auto id = request.id;
        // The id is captured by value, so the lambda does not depend on the loop variable.
        auto* head = new HeadLine([this, id] { toggleExpanded(id); });
        auto* headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        headRow->setSpacing(kBoxGap);
        auto font = Theme::text(19);
        font.setStrikeOut(done);
        auto* title
            = plainLabel(request.title, font, done ? Theme::inkFaint() : Theme::ink(), true);
        // Level with the title's first line.
        const int boxTop = std::max((title->fontMetrics().height() - CheckBox::side) / 2, 0);
        auto* box = new DoneBox(done, [this, id] { emit doneToggled(id); });
        auto* boxColumn = new QVBoxLayout;
        boxColumn->setContentsMargins(0, boxTop, 0, 0);
        boxColumn->addWidget(box);
        boxColumn->addStretch();
        headRow->addLayout(boxColumn);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(title);
        // A request counts as urgent when its priority starts with "wys". Any other priority, or
        // none, gets no badge.
        if (request.priority && request.priority->startsWith(QStringLiteral("wys")))
            texts->addWidget(plainLabel(L(QStringLiteral("pilne")),
                Theme::text(12, Theme::Weight::medium), Theme::coral()));
        headRow->addLayout(texts, 1);
        row->addWidget(head);

        auto* details = new QWidget;
        auto* detailColumn = new QVBoxLayout(details);
        // The indent equals the box width plus the gap, so the details start under the title, not
        // under the box.
        detailColumn->setContentsMargins(CheckBox::side + kBoxGap, 0, 0, 0);
        detailColumn->setSpacing(7);
        for (const auto& [label, value] : changeRequestFields(request))
            detailColumn->addWidget(field(label, value));
        if (const auto screen = ItemPageValues::requestScreen(item, request.screenshot)) {
            const int index = *screen;
            // The label shows a one-based, two-digit number while the signal carries the
            // zero-based index. For example, index 2 shows as "03".
            auto* link = new LinkButton(L("Pokaż zrzut {}", {QString::asprintf("%02d", index + 1)}),
                [this, index] { emit screenRequested(index); });
            detailColumn->addWidget(link, 0, Qt::AlignLeft);
        }
        // Rows whose ids are already in the set start folded out, so a rebuilt column keeps what
        // was open.
        details->setVisible(m_expanded.contains(id));
        // Details are stored by request id. If two requests share an id, only the last row's
        // details are stored and toggled.
        m_details.insert(id, details);
        row->addWidget(details);
        column->addWidget(rowWidget);
    }
}

// An id with no row still flips in the set and is still emitted. The widget lookup just finds
// nothing to show or hide.
void ChangesColumn::toggleExpanded(const QString& requestId) {
    if (m_expanded.contains(requestId))
        m_expanded.remove(requestId);
    else
        m_expanded.insert(requestId);
    if (auto* details = m_details.value(requestId))
        details->setVisible(m_expanded.contains(requestId));
    emit expandedChanged(m_expanded);
}
