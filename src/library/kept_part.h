#pragma once

#include <QMetaType>
#include <QtGlobal>

// A part of a text shown on one line, by position, that tells it apart from texts like it: the
// folder's name that follows a copied item's title. Where the line is short, the rest of the
// text gives way first (see OneLine::elided).
struct KeptPart {
    qsizetype from = 0;
    qsizetype length = 0;

    bool operator==(const KeptPart&) const = default;
    bool isEmpty() const { return length <= 0; }
    // The same part in a text that has `count` more characters before it.
    KeptPart after(qsizetype count) const {
        return isEmpty() ? *this : KeptPart{from + count, length};
    }
};

Q_DECLARE_METATYPE(KeptPart)
