#pragma once

#include <QString>

// Text without spaces, as whisper writes Chinese and Japanese, and a pasted link that is one
// long word.
namespace UnspacedText {

inline QString chinese() {
    return QStringLiteral(
        "我们今天讨论了地基的施工进度，混凝土周五早上到货，钢筋队伍到达之前需要有人验收。");
}

inline QString japanese() {
    return QStringLiteral("来週の打ち合わせでは基礎工事の進み具合と資材の納品日を確"
                          "認してから、次の段取りを決めましょう。");
}

inline QString link() {
    return QStringLiteral("https://example.com/projekt/dom?ref=")
        + QStringLiteral("a1b2c3d4e5f6g7h8i9j0").repeated(150).left(2964);
}

} // namespace UnspacedText
