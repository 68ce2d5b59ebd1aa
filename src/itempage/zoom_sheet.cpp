/*
 * Shows an image from ImageCache in a sheet dialog above a close button. FittedPicture scales it
 * to fit its own area, centred, and keeps one scaled copy; ZoomSheet::pictureRect maps that area
 * into the dialog's coordinates. An unloadable image leaves the sheet with the button alone.
 */
#include "itempage/zoom_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "appstate/language_changes.h"
#include "itempage/image_cache.h"
#include "library/localization.h"
#include "look/sheet_frame.h"
#include "look/theme.h"

namespace {

// The size the sheet first offers the picture; the sheet may then be made larger or smaller.
constexpr QSize kNaturalMaximum(1200, 800);

// A picture drawn whole at the largest size that fits, centred; scaled again only when the
// size changes.
class FittedPicture : public QWidget {
public:
    explicit FittedPicture(QImage image)
        : m_image(std::move(image)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QRect pictureRect() const {
        // A 2000×1000 image in an 800×600 widget is drawn at 800×400, starting 100 from the top.
        const auto size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }

    QSize sizeHint() const override {
        // The hint fits the image inside 1200×800: 3000×1000 offers 1200×400, while 400×300 stays
        // as it is.
        return m_image.size().scaled(
            m_image.size().boundedTo(kNaturalMaximum), Qt::KeepAspectRatio);
    }
    // A 1×1 minimum lets the layout shrink the picture as far as the sheet goes.
    QSize minimumSizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto target = pictureRect();
        if (target.isEmpty())
            return;
        // Scaled in device pixels, so at ratio 2 an 800×400 target is 1600×800; setting the ratio
        // draws it back at 800×400 logical.
        const auto pixels = target.size() * devicePixelRatioF();
        if (m_scaled.size() != pixels) {
            m_scaled = m_image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_scaled.setDevicePixelRatio(devicePixelRatioF());
        }
        QPainter(this).drawImage(target.topLeft(), m_scaled);
    }

private:
    QImage m_image;
    QImage m_scaled;
};

} // namespace

ZoomSheet::ZoomSheet(AppState& state, const QString& path, QWidget* parent)
    : QDialog(parent) {
    setMinimumSize(820, 560);
    SheetFrame::apply(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(
        SheetFrame::edge, SheetFrame::edge, SheetFrame::edge, SheetFrame::edge);
    column->setSpacing(0);
    const auto image = ImageCache::image(path);
    // Without an image a stretch keeps the button at the bottom and m_picture stays unset, so
    // pictureRect returns an empty rect.
    if (!image.isNull()) {
        m_picture = new FittedPicture(image);
        column->addWidget(m_picture, 1);
    } else {
        column->addStretch(1);
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 10, 10, 10);
    row->addStretch();
    auto* close = new QPushButton(L("Zamknij"));
    // The sheet stays open when the language changes.
    LanguageChanges::follow(state, close, [close] { close->setText(L("Zamknij")); });
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close);
    column->addLayout(row);
}

QRect ZoomSheet::pictureRect() const {
    if (!m_picture)
        return {};
    // The cast holds because m_picture is only ever set to a FittedPicture; adding its position
    // gives dialog coordinates.
    const auto inside = static_cast<const FittedPicture*>(m_picture)->pictureRect();
    return inside.translated(m_picture->pos());
}
