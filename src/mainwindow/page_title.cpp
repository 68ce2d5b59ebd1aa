#include "mainwindow/page_title.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextEdit>
#include <QVBoxLayout>

#include "library/graphemes.h"
#include "library/localization.h"
#include "look/kicker.h"
#include "look/paragraph.h"
#include "look/theme.h"

namespace {

// A borderless plain-text field that wraps and grows downward with its text; Return submits
// instead of breaking the line.
class TitleField : public QTextEdit {
public:
    std::function<void()> onSubmit;

    TitleField() {
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setTabChangesFocus(true);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, [this] { fitHeight(); });
    }

    void fitHeight() {
        document()->setTextWidth(viewport()->width());
        setFixedHeight(int(std::ceil(document()->size().height())) + 2);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (onSubmit)
                onSubmit();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

    // A title is one paragraph: pasted line breaks become spaces.
    void insertFromMimeData(const QMimeData* source) override {
        if (source && source->hasText()) {
            auto text = source->text();
            text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            text.replace(u'\n', u' ').replace(u'\r', u' ');
            insertPlainText(text);
        }
    }

    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        fitHeight();
    }
};

} // namespace

PageTitle::PageTitle(const QString& kicker, const QString& text, bool editable,
    std::function<void(const QString&)> onCommit, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_onCommit(std::move(onCommit)) {
    // Never taller than its text: the stretch below the title would otherwise make the heading
    // take a share of a page's spare height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new Kicker(kicker));
    if (editable) {
        auto* field = new TitleField;
        field->onSubmit = [this] {
            if (m_onCommit)
                m_onCommit(value());
        };
        field->setPlaceholderText(L(QStringLiteral("Bez tytułu")));
        auto palette = field->palette();
        palette.setColor(QPalette::Text, Theme::ink());
        palette.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(palette);
        field->setFont(titleFont());
        field->setPlainText(text);
        m_field = field;
        layout->addWidget(field);
    } else {
        m_label = new Paragraph(text, titleFont(), Theme::ink());
        layout->addWidget(m_label);
    }
    layout->addStretch();
}

int PageTitle::fontSize(const QString& text) {
    if (!Graphemes::cut(text, 28))
        return 60;
    return Graphemes::cut(text, 48) ? 40 : 50;
}

qreal PageTitle::tracking(const QString& text) {
    return fontSize(text) == 60 ? -2 : -1.2;
}

QFont PageTitle::titleFont() const {
    return Theme::display(fontSize(m_text), Theme::Weight::bold, tracking(m_text));
}

void PageTitle::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    if (m_field) {
        m_field->setFont(titleFont());
        m_field->setPlainText(text);
    } else {
        auto* label = new Paragraph(text, titleFont(), Theme::ink());
        layout()->replaceWidget(m_label, label);
        delete m_label;
        m_label = label;
    }
}

QString PageTitle::value() const {
    return m_field ? m_field->toPlainText() : m_text;
}

void PageTitle::hideEvent(QHideEvent* event) {
    // Leaving the page hides it; a minimised window (a spontaneous hide) keeps the edit open.
    if (!event->spontaneous())
        commit();
    QWidget::hideEvent(event);
}

void PageTitle::commit() {
    if (m_field && m_onCommit && value() != m_text)
        m_onCommit(value());
}
