#include "look/app_style.h"

#include <QMenu>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "look/destructive_action.h"
#include "look/theme.h"

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
    const QWidget* widget) const {
    const auto* menu = qobject_cast<const QMenu*>(widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The highlighted entry keeps the highlight's white text; a disabled one stays faint.
    if (element == CE_MenuItem && menu && item && (item->state & State_Enabled)
        && !(item->state & State_Selected)) {
        const auto* action = menu->actionAt(item->rect.center());
        if (action && DestructiveAction::isMarked(*action)) {
            auto destructive = *item;
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
                    destructive.palette.setColor(group, role, Theme::coral());
            }
            QProxyStyle::drawControl(element, &destructive, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
    QStyleHintReturn* returnData) const {
    // Columns of a long menu (one per topic and group) run past a small screen's edge; a single
    // column with scroll arrows keeps every entry within reach.
    if (hint == SH_Menu_Scrollable)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
