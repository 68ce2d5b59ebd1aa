#include "look/settings_page.h"

#include <QLabel>

#include "look/plain_text.h"
#include "look/theme.h"

SettingsPage::SettingsPage(const QString& title, const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_symbol(symbol) {
}

QLabel* SettingsPage::sectionTitle(const QString& text) {
    return plainLabel(text, Theme::text(13, Theme::Weight::semibold), Theme::inkSoft());
}
