#pragma once

#include <optional>

#include <QPointer>

#include "appstate/app_state.h"
#include "look/card.h"

class QLineEdit;
class QVBoxLayout;
class PickerPopup;

// The rows of the assignment card's picker, worked out without widgets.
namespace AssignPicker {

struct Entry {
    enum class Kind { header, suggestion, topic, group, divider, newGroup, newTopic };
    Kind kind = Kind::header;
    QString title = {};
    std::optional<Place> place = std::nullopt; // what choosing the row selects
    int level = 0; // indentation steps of 16 points
    bool selected = false;
    QString projectId = {}; // the topic a new group goes into
    bool operator==(const Entry&) const = default;
};

// The search text with spaces and tabs trimmed from both ends.
QString query(const QString& search);
// The name holds the query, ignoring case and diacritics ("gdansk" finds "Gdańsk", "lodz"
// finds "Łódź"); an empty query matches every name.
bool matches(const QString& name, const QString& query);
// Headers, the suggestion, the topics and groups that match, the divider and the two rows that
// create a place.
QList<Entry> entries(const AppState& state, const std::optional<Place>& target,
    const std::optional<Place>& suggestion, const QString& query);

} // namespace AssignPicker

// Files an inbox item into a topic or group: the AI's suggestion pre-selected with its reason,
// a searchable picker, new topics and groups made on the spot, "Przypisz", and the way to the
// trash. The full form sits on the item page and starts the analysis of a transcribed item;
// the compact one stands in the inbox's triage list. The host keeps the card while the item is
// in the inbox and hands it each reloaded item.
class AssignCard : public Card {
    Q_OBJECT
public:
    AssignCard(AppState& state, const SessionItem& item, bool compact, QWidget* parent = nullptr);
    ~AssignCard() override;

    // The item as reloaded; a changed result pre-selects its suggestion.
    void setItem(const SessionItem& item);

    std::optional<Place> target() const { return m_target; }
    bool userPicked() const { return m_userPicked; }
    bool isPickerOpen() const { return m_showPicker; }
    // The label of the picker button as shown.
    QString pickerText() const;
    QWidget* pickerButton() const { return m_pickerButton; }
    PickerPopup* pickerPopup() const { return m_popup; }

    void openPicker();
    void closePicker();
    // A row of the picker was chosen: the place is selected, nothing is filed yet.
    void choose(const Place& place);
    // "Przypisz": files the item into the chosen place, when that place still exists.
    void file();
    // The two alerts that create a place; the card that shows the item then selects it, also
    // when the page was built anew while the alert was open.
    void askNewGroup(const QString& projectId, const QString& name);
    void askNewTopic(const QString& name);
    void createGroup(const QString& projectId, const QString& name);
    void createTopic(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool aiApplies() const;
    bool busy() const;
    std::optional<Place> suggestion() const;
    void preselect();
    // Selects the place made for this item, when AppState asks for one.
    void takeChosenPlace();
    void rebuild();
    bool placeExists(const Place& place) const;

    AppState& m_state;
    SessionItem m_item;
    bool m_compact;
    std::optional<Place> m_target;
    bool m_userPicked = false;
    bool m_showPicker = false;
    bool m_analysisAsked = false;
    QString m_search;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column;
    QWidget* m_pickerButton = nullptr;
    QPointer<PickerPopup> m_popup;
};

// The picker's popover: the search field above the list of places.
class PickerPopup : public QWidget {
    Q_OBJECT
public:
    PickerPopup(AssignCard& card, AppState& state, QString& search,
        std::function<std::optional<Place>()> suggestion, const QString& reason);

    QLineEdit* searchField() const { return m_field; }
    // Redraws the list for the current search.
    void refresh();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AssignCard& m_card;
    AppState& m_state;
    QString& m_search;
    std::function<std::optional<Place>()> m_suggestion;
    QString m_reason;
    QLineEdit* m_field;
    QWidget* m_searchHolder;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn;
};
