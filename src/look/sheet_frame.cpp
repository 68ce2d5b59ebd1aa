#include "look/sheet_frame.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "look/theme.h"

namespace {

// The window a sheet opens over: its parent's while shown, else the main window.
QWidget* windowUnder(const QDialog& sheet) {
    auto* under = sheet.parentWidget() ? sheet.parentWidget()->window() : nullptr;
    if (!under || !under->isVisible())
        under = SheetFrame::mainWindow();
    return under != &sheet ? under : nullptr;
}

// Centred over the window, moved inside the screen's free area where it would stick out.
void place(QDialog& sheet) {
    const auto* under = windowUnder(sheet);
    const auto* screen = under ? under->screen() : sheet.screen();
    const auto free = screen ? screen->availableGeometry() : QRect();
    QRect placed(QPoint(), sheet.size());
    placed.moveCenter(under ? under->geometry().center() : free.center());
    if (!free.isEmpty()) {
        placed.moveRight(std::min(placed.right(), free.right()));
        placed.moveBottom(std::min(placed.bottom(), free.bottom()));
        placed.moveLeft(std::max(placed.left(), free.left()));
        placed.moveTop(std::max(placed.top(), free.top()));
    }
    // The window itself goes there, the manager's frame round it. Its size stays the layout's.
    const bool resized = sheet.testAttribute(Qt::WA_Resized);
    sheet.setGeometry(placed);
    sheet.setAttribute(Qt::WA_Resized, resized);
}

// Without a window manager no one else hands the keyboard on: the toolkit would count no window
// as active, and shortcuts and typing would go nowhere until a click.
void giveBackKeyboard(QDialog& sheet) {
    auto* next = QApplication::activeModalWidget();
    if (!next || next == &sheet)
        next = windowUnder(sheet);
    if (!next || !next->isVisible())
        return;
    next->activateWindow();
}

class SheetBehaviour : public QObject {
public:
    explicit SheetBehaviour(QDialog& sheet)
        : QObject(&sheet)
        , m_sheet(sheet) {
        sheet.installEventFilter(this);
        // The toolkit may hand the focus to the window a sheet blocks (the frame of a closed
        // sheet above it, a click on the window with no manager); there the keyboard would reach
        // nothing. The sheet on top takes it.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            const auto* under = windowUnder(m_sheet);
            if (focus && under && focus == under->windowHandle() && m_sheet.isVisible()
                && QApplication::activeModalWidget() == &m_sheet)
                m_sheet.activateWindow();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_sheet)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            SheetFrame::paint(m_sheet);
            break;
        case QEvent::Show:
            // Placed here each time, so the dialog's own guess (off the middle by a frame it
            // assumes) never applies.
            if (!event->spontaneous())
                place(m_sheet);
            break;
        case QEvent::Resize:
            // Content that grows or shrinks keeps the sheet in the middle; a size the user gave
            // it through the window manager stays where the user put it.
            if (!event->spontaneous() && m_sheet.isVisible())
                place(m_sheet);
            break;
        case QEvent::Hide:
            if (!event->spontaneous()) {
                m_sheet.setAttribute(Qt::WA_Moved, false);
                // While the application has the keyboard. Not its active widget: hiding the
                // sheet that was has already cleared it.
                if (QGuiApplication::focusWindow())
                    giveBackKeyboard(m_sheet);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QDialog& m_sheet;
};

} // namespace

namespace SheetFrame {

void apply(QDialog& sheet) {
    prepare(sheet);
    new SheetBehaviour(sheet);
}

void prepare(QWidget& sheet) {
    // The background is painted with the border, not filled before it.
    sheet.setAutoFillBackground(false);
    auto palette = sheet.palette();
    palette.setColor(QPalette::Window, Theme::card());
    sheet.setPalette(palette);
}

void paint(QWidget& sheet) {
    QPainter painter(&sheet);
    painter.fillRect(sheet.rect(), Theme::card());
    painter.setPen(Theme::border());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(sheet.rect().adjusted(0, 0, -1, -1));
}

QWidget* mainWindow() {
    const auto windows = QApplication::topLevelWidgets();
    for (auto* window : windows) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace SheetFrame
