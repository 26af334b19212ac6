#pragma once

#include "app/mainwindow.h"

#include <memory>

namespace velmora {

// The composition root: builds the main window with the real login, lists and editors, and
// installs the navigator through which lower folders open windows of higher ones.
std::unique_ptr<MainWindow> createMainWindow();

} // namespace velmora
