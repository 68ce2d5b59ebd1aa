#pragma once

#include <QString>
#include <QWidget>

// One tab of the settings window: its content, with the tab's text and symbol.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    // The name of the tab's symbol in Icons.
    const QString& symbol() const { return m_symbol; }

private:
    QString m_title;
    QString m_symbol;
};
