#pragma once

#include <functional>
#include <optional>

#include <QFrame>
#include <QList>
#include <QPointer>

#include "library/app_config.h"
#include "look/hover_button.h"

// The compact control that decides whether the AI may analyse one place (topic, group or
// item): it shows the place's effective state and opens a popover with the choices inherit,
// off and on. It owns no data: the owner passes the values and writes the choice in `select`,
// then hands the picker the new values.
class AIModePicker : public HoverButton {
    Q_OBJECT
public:
    enum class Scope { topic, group, item };

    struct Values {
        Scope scope = Scope::topic;
        std::optional<AIMode> current; // the place's own mode; absent = inherit
        bool effectiveOn = false; // the resolved mode is claude
        std::optional<QString> inheritFrom; // name of the place inherited from
        bool parentOn = false; // that place resolves to claude
    };

    enum class RowKind { inherit, off, on };
    struct Row {
        RowKind kind;
        QString title;
        QString subtitle;
        bool selected;
        std::optional<AIMode> choice; // what `select` receives
    };
    using Select = std::function<void(std::optional<AIMode>)>;

    // The popover's rows, in order, with their texts and ticks.
    static QList<Row> rows(const Values& values);
    // "Włączona" / "Wyłączona".
    static QString stateText(const Values& values);
    // "· dziedziczona" follows the state text.
    static bool showsInherited(const Values& values);

    AIModePicker(const Values& values, Select select, QWidget* parent = nullptr);

    const Values& values() const { return m_values; }
    void setValues(const Values& values);

    bool isOpen() const { return !m_popover.isNull() && m_popover->isVisible(); }
    // The open popover (for tests), else null.
    QFrame* popover() const { return m_popover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle();
    void open();
    void choose(std::optional<AIMode> choice);
    QWidget* rowContent(const Row& row) const;

    Values m_values;
    Select m_select;
    QPointer<QFrame> m_popover;
};
