#include "look/sheet_frame.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>

#include "look/theme.h"
#include "look/window_placement.h"
#include "platform/x11_frame_changes.h"

namespace {

class SheetBehaviour : public QObject {
public:
    explicit SheetBehaviour(QDialog& sheet)
        : QObject(&sheet)
        , m_sheet(sheet) {
        sheet.installEventFilter(this);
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
            if (!event->spontaneous()) {
                WindowPlacement::centreOverWindowUnder(m_sheet);
                followFrame();
            }
            break;
        case QEvent::Resize:
            // Content that grows or shrinks keeps the sheet in the middle; a size the user gave
            // it through the window manager stays where the user put it.
            if (!event->spontaneous() && m_sheet.isVisible())
                WindowPlacement::centreOverWindowUnder(m_sheet);
            break;
        case QEvent::Hide:
            if (!event->spontaneous())
                m_sheet.setAttribute(Qt::WA_Moved, false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A manager that starts while the sheet is open, or replaces another, frames it anew: the
    // sheet goes over the window below again, its frame inside the screen.
    void followFrame() {
        if (m_followingFrame || !m_sheet.windowHandle())
            return;
        m_followingFrame = true;
        connect(new X11FrameChanges(*m_sheet.windowHandle(), this), &X11FrameChanges::changed, this,
            [this](const QMargins& frame) {
                if (m_sheet.isVisible())
                    WindowPlacement::centreOverWindowUnder(m_sheet, frame);
            });
    }

    QDialog& m_sheet;
    bool m_followingFrame = false;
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

} // namespace SheetFrame
