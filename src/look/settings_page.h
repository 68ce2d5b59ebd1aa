#pragma once

#include <QString>
#include <QWidget>
#include <Qt>

class QLabel;

// One tab of the settings window: its content, with the tab's text and symbol.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    // The name of the tab's symbol in Icons.
    const QString& symbol() const { return m_symbol; }

    // The heading above one group of a settings form.
    static QLabel* sectionTitle(const QString& text);

protected:
    // Fills the page with `content` in a frameless area that scrolls up and down only.
    void setScrollingContent(
        QWidget* content, Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded);

private:
    QString m_title;
    QString m_symbol;
};
