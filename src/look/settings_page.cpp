#include "look/settings_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "look/plain_text.h"
#include "look/theme.h"

SettingsPage::SettingsPage(const QString& title, const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_symbol(symbol) {
}

void SettingsPage::setScrollingContent(QWidget* content, Qt::ScrollBarPolicy vertical) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(vertical);
    // A click on a button or a blank spot of the page leaves the keyboard in the field that has
    // it; the page still scrolls to the control that Tab reaches.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    layout->addWidget(scroll);
}

QLabel* SettingsPage::sectionTitle(const QString& text) {
    return plainLabel(text, Theme::text(13, Theme::Weight::semibold), Theme::inkSoft());
}
