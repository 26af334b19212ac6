#pragma once

#include <QMainWindow>

#include <memory>

namespace velmora {

// The first window the program shows once start-up is done.
std::unique_ptr<QMainWindow> createStartWindow();

} // namespace velmora
