#pragma once

#include <functional>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QUrl>

#include "look/settings_page.h"
#include "look/sheet_dialog.h"

class AppState;
class QGridLayout;
class QLineEdit;

// The connections tab of the settings window: one card per outside service, filtered by name.
// Figma and Gmail connect through their sheets and disconnect at once; the others are still to
// come. Whether a service is connected is read from the account labels of the state.
class ConnectionsView : public SettingsPage {
    Q_OBJECT
public:
    using BrowserOpener = std::function<bool(const QUrl&)>;

    struct Conn {
        QString id;
        QString name; // shown as it stands
        QString desc; // in the interface language of the moment the page was built
        QString icon;
        QColor color;
        bool available = false;
    };

    // `openBrowser` takes Google's consent page (the system browser when empty).
    explicit ConnectionsView(
        AppState& state, BrowserOpener openBrowser = {}, QWidget* parent = nullptr);

    // The services whose name holds `query` (ignoring case), in list order.
    static QList<Conn> matching(const QList<Conn>& all, const QString& query);

    // For tests.
    const QList<Conn>& all() const { return m_all; }
    QLineEdit* searchField() const { return m_query; }
    // The cards shown, in grid order.
    const QList<QWidget*>& cards() const { return m_cards; }
    SheetDialog* figmaSheet() const { return m_figmaSheet; }
    SheetDialog* gmailSheet() const { return m_gmailSheet; }

private:
    void refresh();
    QWidget* card(const Conn& conn);
    QWidget* control(const Conn& conn);

    AppState& m_state;
    BrowserOpener m_openBrowser;
    QList<Conn> m_all;
    QLineEdit* m_query;
    QGridLayout* m_grid;
    QList<QWidget*> m_cards;
    QPointer<SheetDialog> m_figmaSheet;
    QPointer<SheetDialog> m_gmailSheet;
};
