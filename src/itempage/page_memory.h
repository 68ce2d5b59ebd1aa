#pragma once

#include <optional>

#include <QObject>
#include <QString>

class QWidget;

// Page values that outlive the sections a reload of the item rebuilds: the translation the
// transcript shows and the export menu's copy confirmation. One per item page, owned by it.
class PageMemory : public QObject {
    Q_OBJECT
public:
    // The page's memory, made on first use.
    static PageMemory& of(QWidget* page);

    // The language whose translation the transcript shows; absent for the words as spoken.
    std::optional<QString> viewLang;

    bool copied() const { return m_copied; }
    // Shows the copy confirmation for 1.6 s after this copy; an earlier copy's end still
    // clears it.
    void flashCopied();

    static constexpr int copiedMs = 1600;

signals:
    void copiedChanged();

private:
    using QObject::QObject;
    void setCopied(bool copied);

    bool m_copied = false;
};
