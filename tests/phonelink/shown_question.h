#pragma once

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "phonelink/views/pairing_question.h"
#include "support/eventually.h"

// The question about a phone that shows: over the window when it took the keyboard, on its own
// when it shows without it; null while none does.
inline PairingQuestion* shownQuestion() {
    for (auto* widget : QApplication::allWidgets()) {
        auto* question = qobject_cast<PairingQuestion*>(widget);
        if (question && question->isVisible())
            return question;
    }
    return nullptr;
}

// Waits until "Zezwól" takes a click: the question has been on screen for its hold. False when it
// goes meanwhile.
inline bool takesAClick(const QPointer<PairingQuestion>& question) {
    return QTest::qWaitFor([&] { return !question || question->allowButton()->isEnabled(); }, 20000)
        && question;
}

// Waits until no button of the question is held down (a shortcut presses its button, which
// clicks a moment later), then lets the click's events arrive. True also once the question has
// gone.
inline bool noButtonPressLeft(const QPointer<PairingQuestion>& question) {
    const bool released = QTest::qWaitFor(
        [&] {
            return !question
                || (!question->allowButton()->isDown() && !question->refuseButton()->isDown());
        },
        20000);
    settleEvents();
    return released;
}

// Waits until "Zezwól" takes a click and Escape answers: the question has been on screen, and had
// the keyboard, for its hold. False when it goes meanwhile.
inline bool becomesAnswerable(const QPointer<PairingQuestion>& question) {
    return QTest::qWaitFor(
               [&] {
                   return !question
                       || (question->allowButton()->isEnabled() && question->takesKeys());
               },
               20000)
        && question;
}
