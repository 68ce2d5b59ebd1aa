#pragma once

#include <functional>

#include <QWidget>

#include "library/session_item.h"

// The item page's main content: the analysis result (summary, key points, change requests
// beside the screenshots, open questions), the body of a mail or text item, or the
// screenshots of an item without result. The columns come from the page, which owns their
// state.
struct MainContentColumns {
    std::function<QWidget*()> changes;
    std::function<QWidget*()> screens; // called only when the item has screenshots
};

QWidget* mainContent(const SessionItem& item, const MainContentColumns& columns);

// The change requests beside the screenshots when both fit (400 + 56 + 460 points), else the
// screenshots below; without screenshots the change requests alone, at least 400 points wide
// where there is room for that.
class ColumnsSwitch : public QWidget {
    Q_OBJECT
public:
    ColumnsSwitch(QWidget* changes, QWidget* screens, QWidget* parent = nullptr);

    bool isSideBySide() const { return m_sideBySide; }
    // The narrowest width that shows the columns side by side.
    int sideBySideWidth() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);

    QWidget* m_changes;
    QWidget* m_screens;
    bool m_sideBySide = false;
    bool m_arranged = false;
};
