/*
 * Builds the shared dialog sheet as a fixed-width vertical column whose height follows its content
 * at that width. It also offers factories for the title, hint and error labels. bindKeys adds
 * Escape, Return and Enter shortcuts that act only while focus is inside the sheet, each pressing
 * its button only when that button is enabled.
 */
#include "look/dialog_sheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "look/plain_text.h"
#include "look/sheet_frame.h"
#include "look/theme.h"

namespace {

// The system's red for errors on a dark background.
const QColor kErrorRed(255, 69, 58);

void pressWhenEnabled(QAbstractButton* button) {
    // A disabled main button ignores Return, so an unfinished form is not sent.
    if (button->isEnabled())
        button->click();
}

} // namespace

DialogSheet::DialogSheet(int width, QWidget* parent)
    : QWidget(parent)
    , m_width(width) {
    SheetFrame::prepare(*this);
    setFixedWidth(width);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(22, 22, 22, 22);
    m_column->setSpacing(14);
    m_column->setAlignment(Qt::AlignTop);
}

QSize DialogSheet::sizeHint() const {
    // Wrapped texts take the height they need at the sheet's own width.
    if (m_column->hasHeightForWidth())
        return {m_width, m_column->totalHeightForWidth(m_width)};
    return {m_width, m_column->totalSizeHint().height()};
}

void DialogSheet::paintEvent(QPaintEvent*) {
    SheetFrame::paint(*this);
}

QLabel* DialogSheet::titleLabel(const QString& text) {
    return plainLabel(text, Theme::display(20, Theme::Weight::bold), Theme::ink(), true);
}

QLabel* DialogSheet::hintLabel(const QString& text) {
    return plainLabel(text, Theme::text(13), Theme::inkSoft(), true);
}

QLabel* DialogSheet::errorLine() {
    return plainLabel(QString(), Theme::text(12), kErrorRed, true);
}

void DialogSheet::bindKeys(QAbstractButton* cancel, QAbstractButton* main) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcuts fire only while focus is in this sheet or its children.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cancel, [cancel] { pressWhenEnabled(cancel); });
    // Both keys are taken, since Enter is the keypad's key.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The button is the connection's context, so the connection ends if the button is
        // destroyed.
        connect(shortcut, &QShortcut::activated, main, [main] { pressWhenEnabled(main); });
    }
}
