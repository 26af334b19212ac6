#pragma once

#include "report/pageitems.h"

namespace velmora {

// The program font as reports use it (name and size; italic for detail fields when set).
ReportFont programReportFont();

} // namespace velmora
