#include "look/settled_layout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Counts the layout requests handled while it lives.
class LayoutRequestCount : public QObject {
public:
    LayoutRequestCount() { qApp->installEventFilter(this); }
    ~LayoutRequestCount() override { qApp->removeEventFilter(this); }

    int handled = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest)
            ++handled;
        return false;
    }
};

// A layout that never settles (scroll bars that come and go as they take room) is left as the
// toolkit leaves it.
constexpr int kMaxRounds = 8;

} // namespace

void settleLayouts(QWidget& root) {
    // Children come after their parent: backwards, each layout is handled before those around it,
    // which its change asks anew.
    QList<QPointer<QWidget>> inside{&root};
    for (auto* widget : root.findChildren<QWidget*>())
        inside.append(widget);
    for (int round = 0; round < kMaxRounds; ++round) {
        const LayoutRequestCount count;
        for (auto it = inside.crbegin(); it != inside.crend(); ++it) {
            if (*it)
                QCoreApplication::sendPostedEvents(*it, QEvent::LayoutRequest);
        }
        if (count.handled == 0)
            return;
    }
}
