#include "look/window_placement.h"

#include <algorithm>

namespace WindowPlacement {

QRect keptInside(const QRect& window, const QMargins& frame, const QRect& available) {
    const auto room = available.marginsRemoved(frame).size();
    auto framed = window.marginsAdded(frame);
    framed.setSize(window.size().boundedTo(room).grownBy(frame));
    // Its left and top edges kept where they are, unless the far edge would leave the area.
    framed.moveTo(
        std::max(available.left(), std::min(framed.left(), available.right() - framed.width() + 1)),
        std::max(
            available.top(), std::min(framed.top(), available.bottom() - framed.height() + 1)));
    return framed.marginsRemoved(frame);
}

} // namespace WindowPlacement
