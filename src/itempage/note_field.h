#pragma once

#include <QTimer>
#include <QWidget>

#include "library/session_item.h"

class AppState;
class QTextEdit;

// The item's description, edited in place and saved through AppState: 0.7 s after the last
// change, at once on Return, when the field loses the focus and when it goes away. Only text
// the user changed here is ever saved, so an untouched field never writes an old text over a
// description changed elsewhere; an untouched field that does not have the focus shows the
// stored description as it changes.
class NoteEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int debounceMs = 700;

    ~NoteEditor() override;

    // The item as reloaded.
    void setItem(const SessionItem& item);
    QString text() const;
    QTextEdit* field() const { return m_field; }
    // Saves now when the user changed the text.
    void save();
    // Gives the field the focus with the cursor after the text, so that typing adds to it.
    void focusAtEnd();

protected:
    NoteEditor(AppState& state, const SessionItem& item, int maxLines, QWidget* parent);

    bool isFocused() const;
    bool isHovered() const { return m_hovered; }
    virtual void lookChanged() { update(); }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeFocusWhenAsked();
    void submit();

    AppState& m_state;
    QString m_itemId;
    QString m_stored; // the description as last loaded
    QString m_shownText; // what the field held after the last change it has seen
    QTextEdit* m_field;
    QTimer m_debounce;
    bool m_edited = false; // the text differs from what was loaded or saved, by the user's hand
    bool m_hovered = false;
};

// The description in the description sheet: a boxed editor of up to 8 lines.
class NoteField : public NoteEditor {
    Q_OBJECT
public:
    NoteField(AppState& state, const SessionItem& item, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The description as a borderless line under the item's title, up to 6 lines.
class InlineNoteField : public NoteEditor {
    Q_OBJECT
public:
    InlineNoteField(AppState& state, const SessionItem& item, QWidget* parent = nullptr);

protected:
    void lookChanged() override;
    void paintEvent(QPaintEvent* event) override;
};
