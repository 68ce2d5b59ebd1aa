/*
 * Description editing for an item: NoteEditor holds a growing text field, tracks in m_edited
 * whether the user typed, and writes the trimmed text to AppState after a debounce, on focus loss,
 * on submit, on a non-spontaneous hide and on destruction. setItem takes in a description changed
 * elsewhere only when no edit is pending and the field is not focused. NoteField is the framed
 * variant for the description sheet; InlineNoteField is the borderless one under the title,
 * painting a background only on hover or focus.
 */
#include "itempage/note_field.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QTextEdit>

#include "appstate/app_state.h"
#include "appstate/language_changes.h"
#include "library/localization.h"
#include "look/growing_text_field.h"
#include "look/plain_text.h"
#include "look/symbol_view.h"
#include "look/theme.h"

namespace {

void colour(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    auto palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

NoteEditor::NoteEditor(AppState& state, const SessionItem& item, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_itemId(item.id)
    , m_stored(item.meta.userNote.value_or(QString()))
    , m_field(new GrowingTextField({.maxLines = maxLines})) {
    // The cast reaches the onSubmit hook of the GrowingTextField just created.
    auto* field = static_cast<GrowingTextField*>(m_field);
    field->onSubmit = [this] { submit(); };
    field->setFont(Theme::text(16));
    colour(field, QPalette::Base, Qt::transparent);
    field->setPlainText(m_stored);
    field->installEventFilter(this);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &NoteEditor::save);
    // m_shownText holds what the code last put in the field; a change equal to it came from
    // setPlainText, so it neither marks an edit nor restarts the debounce.
    connect(field, &QTextEdit::textChanged, this, [this] {
        if (m_field->toPlainText() == m_shownText)
            return; // set from the stored description, not typed
        m_shownText = m_field->toPlainText();
        m_edited = true;
        m_debounce.start();
    });
    m_shownText = m_stored;
    // A focus request arriving while the editor is visible is taken at once; a hidden editor waits
    // for showEvent.
    connect(&m_state, &AppState::editingChanged, this, [this] {
        if (isVisible())
            takeFocusWhenAsked();
    });
}

NoteEditor::~NoteEditor() {
    // A pending edit is written before the editor goes away, without waiting for the debounce.
    save();
}

QString NoteEditor::text() const {
    return m_field->toPlainText();
}

void NoteEditor::setItem(const SessionItem& item) {
    m_stored = item.meta.userNote.value_or(QString());
    // m_stored is always updated, but the field is only replaced when there is no unsaved edit, no
    // focus, and the text actually differs.
    if (m_edited || isFocused() || m_field->toPlainText() == m_stored)
        return;
    m_shownText = m_stored;
    m_field->setPlainText(m_stored);
}

void NoteEditor::save() {
    // Stopping the timer first keeps the debounce from saving again after a save from focus loss
    // or hiding.
    m_debounce.stop();
    if (!m_edited)
        return;
    const auto trimmed = m_field->toPlainText().trimmed();
    const auto item = m_state.item(m_itemId);
    if (!item)
        return; // gone from the library meanwhile
    // Nothing is written when the trimmed text equals the stored one, for example when only
    // trailing spaces were added.
    if (trimmed != item->meta.userNote.value_or(QString()))
        m_state.setUserNote(trimmed, *item);
    // A write that failed was shown; the text stays this field's own until it is stored.
    const auto stored = m_state.item(m_itemId);
    m_edited = !stored || stored->meta.userNote.value_or(QString()) != trimmed;
}

bool NoteEditor::isFocused() const {
    return m_field->hasFocus();
}

void NoteEditor::submit() {
    save();
    // Only the inline variant gives up focus on submit; the sheet's field keeps it.
    if (qobject_cast<InlineNoteField*>(this))
        m_field->clearFocus();
}

void NoteEditor::focusAtEnd() {
    m_field->moveCursor(QTextCursor::End);
    m_field->setFocus(Qt::OtherFocusReason);
}

void NoteEditor::takeFocusWhenAsked() {
    // Acts only when AppState's editing state asks for this item; after focusing, it reports back
    // through noteFieldFocused.
    if (m_state.editing.focusNoteFor != m_itemId)
        return;
    focusAtEnd();
    m_state.noteFieldFocused();
}

void NoteEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takeFocusWhenAsked();
}

void NoteEditor::hideEvent(QHideEvent* event) {
    // Closing the sheet or leaving the page keeps an edit made within the last 0.7 s.
    if (!event->spontaneous())
        save();
    QWidget::hideEvent(event);
}

void NoteEditor::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    lookChanged();
}

void NoteEditor::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    lookChanged();
}

bool NoteEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        // Focus-out saves at once rather than waiting for the debounce; both focus changes restyle
        // through lookChanged.
        if (event->type() == QEvent::FocusOut)
            save();
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            lookChanged();
    }
    return QWidget::eventFilter(watched, event);
}

NoteField::NoteField(AppState& state, const SessionItem& item, QWidget* parent)
    : NoteEditor(state, item, 8, parent) {
    colour(field(), QPalette::Text, Theme::ink());
    colour(field(), QPalette::PlaceholderText, Theme::inkFaint());
    // Shown in the description sheet, which stays open when the language changes.
    const auto placeholder = [this] {
        field()->setPlaceholderText(L("Dodaj opis — czego dotyczy, od kogo, co ważne…"));
    };
    placeholder();
    // Run again on each language change, so the placeholder follows the current language.
    LanguageChanges::follow(state, this, placeholder);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* icon = new SymbolView(QStringLiteral("text.bubble"), 16, Theme::inkFaint());
    auto* iconColumn = new QVBoxLayout;
    // The icon column is nudged 2 points down and stretched below, so the icon stays by the first
    // line as the field grows.
    iconColumn->setContentsMargins(0, 2, 0, 0);
    iconColumn->addWidget(icon);
    iconColumn->addStretch();
    row->addLayout(iconColumn);
    row->addWidget(field(), 1);
}

void NoteField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = isFocused();
    // Focused: a full card fill with a half-opaque coral border; otherwise a 60% card fill with
    // the line colour. The half-point inset keeps the 1-point pen inside the widget.
    painter.setBrush(focused ? Theme::card() : Theme::withOpacity(Theme::card(), 0.6));
    painter.setPen(QPen(focused ? Theme::withOpacity(Theme::coral(), 0.5) : Theme::line(), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

InlineNoteField::InlineNoteField(AppState& state, const SessionItem& item, QWidget* parent)
    : NoteEditor(state, item, 6, parent) {
    colour(field(), QPalette::Text, Theme::inkSoft());
    field()->setPlaceholderText(L("+ Dodaj opis…"));
    setPlainToolTip(this, L("Dowolny opis: czego dotyczy nagranie, z kim, co ważne"));
    auto* row = new QHBoxLayout(this);
    // No inset on the left, so the text lines up with the title above it.
    row->setContentsMargins(0, 4, 6, 4);
    row->addWidget(field());
    lookChanged();
}

void InlineNoteField::lookChanged() {
    // The placeholder darkens while hovered.
    colour(field(), QPalette::PlaceholderText, isHovered() ? Theme::inkSoft() : Theme::inkFaint());
    update();
}

void InlineNoteField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Neither focused nor hovered: nothing is painted, leaving the field on the page's background.
    if (isFocused())
        painter.setBrush(Theme::card());
    else if (isHovered())
        painter.setBrush(Theme::hover());
    else
        return;
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}
