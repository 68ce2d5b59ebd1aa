#include "itempage/note_field.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTextEdit>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/plain_text.h"
#include "look/symbol_view.h"
#include "look/theme.h"

namespace {

// A borderless plain-text field that grows with its text from one line up to `maxLines`, then
// scrolls. Return submits; Shift+Return breaks the line.
class GrowingField : public QTextEdit {
public:
    std::function<void()> onSubmit;

    explicit GrowingField(int maxLines)
        : m_maxLines(maxLines) {
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setTabChangesFocus(true);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, [this] { fitHeight(); });
        fitHeight();
    }

    void fitHeight() {
        document()->setTextWidth(std::max(viewport()->width(), 1));
        const qreal line = fontMetrics().lineSpacing();
        const qreal content = std::clamp(document()->size().height(), line, m_maxLines * line);
        const int height = int(std::ceil(content)) + 2;
        if (height != this->height())
            setFixedHeight(height);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
            if (onSubmit)
                onSubmit();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        fitHeight();
    }

    void changeEvent(QEvent* event) override {
        QTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            fitHeight();
    }

private:
    int m_maxLines;
};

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
    , m_field(new GrowingField(maxLines)) {
    auto* field = static_cast<GrowingField*>(m_field);
    field->onSubmit = [this] { submit(); };
    field->setFont(Theme::text(16));
    colour(field, QPalette::Base, Qt::transparent);
    field->setPlainText(m_stored);
    field->installEventFilter(this);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &NoteEditor::save);
    connect(field, &QTextEdit::textChanged, this, [this] {
        if (m_field->toPlainText() == m_shownText)
            return; // set from the stored description, not typed
        m_shownText = m_field->toPlainText();
        m_edited = true;
        m_debounce.start();
    });
    m_shownText = m_stored;
    connect(&m_state, &AppState::editingChanged, this, [this] {
        if (isVisible())
            takeFocusWhenAsked();
    });
}

NoteEditor::~NoteEditor() {
    save();
}

QString NoteEditor::text() const {
    return m_field->toPlainText();
}

void NoteEditor::setItem(const SessionItem& item) {
    m_stored = item.meta.userNote.value_or(QString());
    if (m_edited || isFocused() || m_field->toPlainText() == m_stored)
        return;
    m_shownText = m_stored;
    m_field->setPlainText(m_stored);
}

void NoteEditor::save() {
    m_debounce.stop();
    if (!m_edited)
        return;
    const auto trimmed = m_field->toPlainText().trimmed();
    const auto item = m_state.item(m_itemId);
    if (!item)
        return; // gone from the library meanwhile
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
    if (qobject_cast<InlineNoteField*>(this))
        m_field->clearFocus();
}

void NoteEditor::takeFocusWhenAsked() {
    if (m_state.editing.focusNoteFor != m_itemId)
        return;
    m_field->setFocus(Qt::OtherFocusReason);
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
    field()->setPlaceholderText(L("Dodaj opis — czego dotyczy, od kogo, co ważne…"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* icon = new SymbolView(QStringLiteral("text.bubble"), 16, Theme::inkFaint());
    auto* iconColumn = new QVBoxLayout;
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
    colour(field(), QPalette::PlaceholderText, isHovered() ? Theme::inkSoft() : Theme::inkFaint());
    update();
}

void InlineNoteField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (isFocused())
        painter.setBrush(Theme::card());
    else if (isHovered())
        painter.setBrush(Theme::hover());
    else
        return;
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}
