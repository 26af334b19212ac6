#pragma once

namespace velmora {

// A control that MakeFormReadOnly can lock besides the standard widgets (the edit grid locks
// its cells). Implemented beside QWidget: class EditGrid : public QWidget, public ReadOnlyControl.
class ReadOnlyControl
{
public:
    virtual ~ReadOnlyControl() = default;
    virtual void setCellsLocked(bool locked) = 0;
};

} // namespace velmora
