#include "itempage/changes_column.h"

#include <QLabel>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/plain_text.h"
#include "look/section_title.h"
#include "look/theme.h"

ChangesColumn::ChangesColumn(const SessionItem& item, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SectionTitle(L("Do zrobienia")));
    const auto requests = item.result && item.result->changeRequests
        ? *item.result->changeRequests
        : QList<NoteResult::ChangeRequest>();
    for (const auto& request : requests) {
        const bool done = item.doneCRs.contains(request.id);
        auto font = Theme::text(19);
        font.setStrikeOut(done);
        auto* title
            = plainLabel(request.title, font, done ? Theme::inkFaint() : Theme::ink(), true);
        title->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(title);
        if (request.priority && request.priority->startsWith(QStringLiteral("wys")))
            column->addWidget(plainLabel(
                QStringLiteral("pilne"), Theme::text(12, Theme::Weight::medium), Theme::coral()));
    }
}
