#pragma once

#include <QTemporaryDir>

// A benchmark's own home, never the real library: HOME and the XDG folders point into a fresh
// temporary folder, there is no session bus (so no keyring prompt) and Qt draws on the display
// when there is one, else offscreen.
// Made first in main(), before Qt reads the environment; removed when it goes.
class BenchHome {
public:
    BenchHome();

private:
    QTemporaryDir m_folder;
};
