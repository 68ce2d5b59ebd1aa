#pragma once

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "phonelink/views/pairing_question.h"

// The question about a phone shown over the window; null while none is.
inline PairingQuestion* shownQuestion(QWidget& window) {
    for (auto* question : window.findChildren<PairingQuestion*>()) {
        if (question->isVisible())
            return question;
    }
    return nullptr;
}

// Waits until "Zezwól" takes a click and Escape answers: the question has been on screen, and
// had the keyboard, for its hold.
inline bool becomesAnswerable(const PairingQuestion& question) {
    return QTest::qWaitFor(
        [&] { return question.allowButton()->isEnabled() && question.takesKeys(); }, 20000);
}
