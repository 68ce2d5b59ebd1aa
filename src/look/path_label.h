#pragma once

#include "look/one_line_label.h"

// A path on one line, shortened in the middle when it does not fit (the start and the file
// name stay readable); the whole path shows as a tooltip.
class PathLabel : public OneLineLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);

    void setText(const QString& text, const QColor& color);

    QSize minimumSizeHint() const override;
};
