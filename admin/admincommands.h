#pragma once

#include <QStringList>

namespace velmora::admin {

// Runs one velmora-admin command line (without the program name) and returns the exit status:
// 0 on success, 1 when the work failed, 2 for a wrong command line. Messages go to stderr as
// one line each; --help goes to stdout.
int run(const QStringList &arguments);

} // namespace velmora::admin
