#include "look/settings_page.h"

SettingsPage::SettingsPage(const QString& title, const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_symbol(symbol) {
}
