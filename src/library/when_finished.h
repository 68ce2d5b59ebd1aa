#pragma once

#include <memory>

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

// Hands the result of `future` to `handle` on the thread of `context`, once it is there; if
// `context` is destroyed first, `handle` is never called. Unlike QFuture::then(context, …), a
// result that arrives after its context is gone is simply dropped (Qt 6.4 asserts on it). The
// future returned finishes after `handle` ran, or canceled when the context went first.
template <typename T, typename Handler>
QFuture<void> whenFinished(const QFuture<T>& future, QObject* context, Handler handle) {
    // The watcher belongs to the context, so it goes, with its connection, when the context goes.
    auto* watcher = new QFutureWatcher<T>(context);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
        [watcher, done, handle = std::move(handle)]() mutable {
            watcher->deleteLater();
            if constexpr (std::is_void_v<T>)
                handle();
            else
                handle(watcher->result());
            done->finish();
        });
    watcher->setFuture(future);
    return done->future();
}
