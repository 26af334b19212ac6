/*
 * Holds the installed Navigator in a file-level pointer. current() returns it or, while none is
 * installed, a static NullNavigator whose calls return 0 or do nothing.
 */
#include "shell/navigator.h"

namespace velmora {
namespace {

class NullNavigator final : public Navigator
{
public:
    long pickRecord(const QString &, long, QWidget *) override { return 0; }
    long openEditor(const QString &, long, bool, QWidget *) override { return 0; }
    void openList(const QString &) override {}
};

Navigator *g_navigator = nullptr;

} // namespace

Navigator &Navigator::current()
{
    static NullNavigator none;
    return g_navigator ? *g_navigator : none;
}

void Navigator::install(Navigator *navigator)
{
    g_navigator = navigator;
}

} // namespace velmora
