#pragma once

class QApplication;

// The application's fonts and theme, set as it sets them at start: pages are measured as they
// are drawn for the user.
namespace BenchLook {

void apply(QApplication& app);

} // namespace BenchLook
