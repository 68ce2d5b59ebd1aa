/*
 * Finds or makes the single PageMemory child of a page and times the copy confirmation; the flag
 * emits copiedChanged only when its value actually flips.
 */
#include "itempage/page_memory.h"

#include <QTimer>
#include <QWidget>

PageMemory& PageMemory::of(QWidget* page) {
    if (auto* memory = page->findChild<PageMemory*>(QString(), Qt::FindDirectChildrenOnly))
        return *memory;
    return *new PageMemory(page);
}

void PageMemory::flashCopied() {
    setCopied(true);
    QTimer::singleShot(copiedMs, this, [this] { setCopied(false); });
}

void PageMemory::setCopied(bool copied) {
    if (copied == m_copied)
        return;
    m_copied = copied;
    emit copiedChanged();
}
