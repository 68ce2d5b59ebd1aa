#include <gtest/gtest.h>

#include <atomic>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "library/background_pool.h"

namespace {

// Qt's raster engine hands parts of a large fill to the global pool and waits for them: while
// the application's own background work takes every thread it has, painting still goes on.
TEST(BackgroundPool, PaintingGoesOnWhileEveryBackgroundThreadIsBusy) {
    auto* pool = BackgroundPool::instance();
    QSemaphore started;
    QSemaphore release;
    std::atomic<bool> painted = false;
    std::atomic<bool> paintedBeforeRelease = false;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        (void)QtConcurrent::run(pool, [&] {
            started.release();
            // Let go only after a minute at worst, so a broken pool fails the test, not hangs it.
            release.tryAcquire(1, 60'000);
            if (painted)
                paintedBeforeRelease = true;
        });
    }
    started.acquire(threads);

    // Blended fills, as of a scroll bar's gradient or a half-transparent shape, are the ones split.
    QImage picture(1600, 2000, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, 2000);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(picture.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(232, 98, 74, 128));
    painter.drawRoundedRect(QRectF(10, 10, 1500, 1900), 40, 40);
    painter.end();
    painted = true;

    release.release(threads);
    pool->waitForDone();
    EXPECT_TRUE(paintedBeforeRelease);
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_GT(picture.pixelColor(800, 1000).red(), picture.pixelColor(800, 1000).blue());
}

} // namespace
