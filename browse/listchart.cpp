/*
 * Keeps the one view factory the program installs; until one is set, no kind of list offers a
 * view.
 */
#include "browse/listchart.h"

namespace velmora {

namespace {

ListChartFactory &factory()
{
    static ListChartFactory f;
    return f;
}

} // namespace

void setListChartFactory(ListChartFactory f)
{
    factory() = std::move(f);
}

std::optional<ListChartProvider> listChartFor(const QString &regim)
{
    return factory() ? factory()(regim) : std::nullopt;
}

} // namespace velmora
