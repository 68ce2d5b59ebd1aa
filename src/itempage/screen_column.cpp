/*
 * Shows an item's screenshots one at a time, in a window-like card with a numbered caption and
 * arrows to step through them. ScreenColumn keeps the index, checked through ItemPageValues. On
 * each change it hands the card the screenshot's source name and file path. The card shows a
 * cached image at once, or reads the file on BackgroundPool and keeps only the latest read. The
 * card's height follows its width and the picture's proportions, and a left click on it makes the
 * column emit zoomRequested with the file path.
 */
#include "itempage/screen_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "itempage/image_cache.h"
#include "itempage/item_page_values.h"
#include "library/background_pool.h"
#include "library/localization.h"
#include "library/when_finished.h"
#include "look/hover_icon_button.h"
#include "look/one_line_label.h"
#include "look/plain_text.h"
#include "look/section_title.h"
#include "look/theme.h"

namespace {

constexpr int kTitleBar = 36; // 10 above and below a 12-point line, the rule under it
// kInset pads the picture on every side inside the card. kNaturalWidth is the column's preferred
// width before its maximum applies.
constexpr int kInset = 18;
constexpr int kNaturalWidth = 620;

} // namespace

// The window-like card: a title bar with three dots and the captured window's name, a rule,
// and the picture fitted inside with rounded corners. Nothing is drawn where the picture
// cannot be read.
class ScreenCard : public QWidget {
public:
    ScreenCard() {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setCursor(Qt::PointingHandCursor);
        setPlainToolTip(this, L("Kliknij, aby powiększyć"));
    }

    void show(const QString& source, const std::optional<QString>& path) {
        m_source = source;
        m_path = path;
        // Each call bumps m_shown. A read that finishes after a newer call carries an older number
        // and is dropped.
        const auto shown = ++m_shown;
        const auto ready = path ? ImageCache::cached(*path) : QImage();
        // A cached picture is shown at once, with no background read.
        if (ready) {
            setPicture(*ready);
            return;
        }
        // A full-screen picture takes a while to decode: its place is kept from the file's
        // header until it is read.
        setPicture({});
        m_pictureSize = ImageCache::size(*path);
        updateGeometry();
        // The decode runs on the shared background pool, off the GUI thread.
        whenFinished(QtConcurrent::run(BackgroundPool::instance(), ImageCache::image, *path), this,
            [this, shown](const QImage& picture) {
                if (shown == m_shown)
                    setPicture(picture);
            });
    }

    std::function<void(const QString&)> onClick;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Layouts ask with the width offered, which may exceed the column's maximum.
        if (parentWidget())
            width = std::min(width, parentWidget()->maximumWidth());
        // Example: width 460 gives inner 424; a 1920×1080 picture gives 238, so the height is 36 +
        // 1 + 36 + 238 = 311. With no known size a 16:9 shape is assumed. The picture part is
        // capped at 900, and qint64 keeps the product from overflowing.
        const int inner = std::max(width - 2 * kInset, 1);
        const int picture = m_pictureSize.isEmpty()
            ? inner * 9 / 16
            : int(qint64(inner) * m_pictureSize.height() / m_pictureSize.width());
        return kTitleBar + 1 + 2 * kInset + std::min(picture, 900);
    }
    QSize sizeHint() const override { return {460, heightForWidth(460)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-pixel border on pixel centres, so it stays crisp.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Theme::border(), 1));
        painter.setBrush(Theme::card());
        painter.drawRoundedRect(frame, 14, 14);

        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::inkFaint());
        for (int i = 0; i < 3; ++i)
            painter.drawEllipse(QRectF(14 + i * 12, kTitleBar / 2.0 - 3.5, 7, 7));
        painter.setPen(Theme::inkSoft());
        painter.setFont(Theme::text(12));
        // The title text keeps 45 points clear on both sides. It stays clear of the dots and
        // centred in the card, and a long name ends elided.
        const QRect sourceRect(14 + 31, 0, width() - 2 * (14 + 31), kTitleBar);
        painter.drawText(sourceRect, Qt::AlignCenter,
            painter.fontMetrics().elidedText(m_source, Qt::ElideRight, sourceRect.width()));
        // The rule sits at kTitleBar, which is why the picture area and heightForWidth add 1 after
        // the title bar.
        painter.fillRect(QRectF(1, kTitleBar, width() - 2, 1), Theme::border());

        if (m_image.isNull())
            return;
        const QRectF area(kInset, kTitleBar + 1 + kInset, width() - 2 * kInset,
            height() - kTitleBar - 1 - 2 * kInset);
        auto size = QSizeF(m_image.size());
        size.scale(area.size(), Qt::KeepAspectRatio);
        // The picture is fitted inside the area with its proportions kept and centred, so any
        // spare room falls on two opposite sides.
        const QRectF target(area.center() - QPointF(size.width(), size.height()) / 2, size);
        QPainterPath clip;
        clip.addRoundedRect(target, 6, 6);
        painter.setClipPath(clip);
        painter.drawImage(target, scaledTo(target.size()));
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a release inside the card counts, so dragging off it cancels the click. With no
        // path or no handler it does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_path && onClick)
            onClick(*m_path);
    }

private:
    // Scaling a full-screen picture down takes long enough to be felt on every repaint: it is
    // done again only when the size it is shown at changes.
    const QImage& scaledTo(const QSizeF& size) {
        const auto ratio = devicePixelRatioF();
        const auto pixels = (size * ratio).toSize();
        if (m_scaled.size() != pixels) {
            // The target already keeps the picture's proportions, so scaling to exact pixel sizes
            // does not distort it.
            m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scaled.setDevicePixelRatio(ratio);
        }
        return m_scaled;
    }

    void setPicture(const QImage& picture) {
        // The scaled copy is dropped so the next paint scales the new picture, even when the size
        // it is shown at is unchanged.
        m_scaled = {};
        m_image = picture;
        // The picture's own size replaces the header's. A null picture gives an empty size, and
        // heightForWidth then falls back to 16:9.
        m_pictureSize = picture.size();
        updateGeometry();
        update();
    }

    QString m_source;
    std::optional<QString> m_path;
    QImage m_image;
    QImage m_scaled; // m_image as last painted
    QSize m_pictureSize; // of the picture shown or being read
    quint64 m_shown = 0; // pictures asked for, so that only the last one read is shown
};

ScreenColumn::ScreenColumn(const SessionItem& item, int index, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_card(new ScreenCard)
    , m_number(plainLabel({}, Theme::text(15), Theme::inkFaint()))
    , m_caption(new OneLineLabel({}, Theme::text(15), Theme::inkSoft()))
    , m_previous(new HoverIconButton(
          QStringLiteral("chevron.left"), L("Poprzedni"), false, 26, [this] { showPrevious(); }))
    , m_next(new HoverIconButton(
          QStringLiteral("chevron.right"), L("Dalej"), false, 26, [this] { showNext(); })) {
    // The card only reports the path; the column turns the click into zoomRequested.
    m_card->onClick = [this](const QString& path) { emit zoomRequested(path); };
    // Never widens the row: a long caption ends in "…".
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionTitle(L("Zrzut ekranu")));
    column->addWidget(m_card);
    auto* captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(0, 14, 0, 0);
    captionRow->setSpacing(8);
    captionRow->addWidget(m_number);
    captionRow->addWidget(plainLabel(QStringLiteral("/"), Theme::text(15), Theme::inkFaint()));
    captionRow->addWidget(m_caption, 1);
    captionRow->addWidget(m_previous);
    captionRow->addWidget(m_next);
    column->addLayout(captionRow);

    // An index that screenIndex gives nothing for starts the column at the first screenshot.
    m_index = ItemPageValues::screenIndex(m_item, index).value_or(0);
    refresh();
}

void ScreenColumn::setIndex(int index) {
    const auto shown = ItemPageValues::screenIndex(m_item, index).value_or(0);
    // When the checked index stays the same, nothing is refreshed and no signal is emitted.
    if (shown == m_index)
        return;
    m_index = shown;
    refresh();
    emit indexChanged(m_index);
}

void ScreenColumn::showPrevious() {
    // The neighbour is worked out from the current index and the count, then checked again by
    // setIndex.
    setIndex(ItemPageValues::previousScreen(m_index, int(m_item.meta.screens.size())));
}

void ScreenColumn::showNext() {
    setIndex(ItemPageValues::nextScreen(m_index, int(m_item.meta.screens.size())));
}

QString ScreenColumn::numberText() const {
    return m_number->text();
}

QString ScreenColumn::captionText() const {
    return m_caption->text();
}

bool ScreenColumn::hasArrows() const {
    // isHidden, unlike isVisible, gives the right answer while the column itself is not shown.
    return !m_next->isHidden();
}

QSize ScreenColumn::sizeHint() const {
    // The width is capped by the column's maximum. The height is what the layout needs at that
    // width, which includes the card's heightForWidth.
    const int width = std::min(kNaturalWidth, maximumWidth());
    return {width, layout()->totalHeightForWidth(width)};
}

void ScreenColumn::refresh() {
    // With no screenshots the card and labels are left as they are; the list is indexed only after
    // this check.
    if (m_item.meta.screens.isEmpty())
        return;
    const auto& shot = m_item.meta.screens[m_index];
    m_card->show(ItemPageValues::screenSource(shot), ItemPageValues::screenPath(m_item, shot));
    // The number is 1-based and zero-padded to two digits: index 0 shows "01" and index 11 shows
    // "12".
    m_number->setText(QString::asprintf("%02d", m_index + 1));
    m_caption->setText(ItemPageValues::screenCaption(m_item, shot));
    // With a single screenshot both arrows are hidden.
    const bool arrows = m_item.meta.screens.size() >= 2;
    m_previous->setVisible(arrows);
    m_next->setVisible(arrows);
}
