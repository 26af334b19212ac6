#pragma once

#include <QDialog>

namespace velmora {

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    // Runs the program named in settings key "SystemInfo" of "PlanMain"; tells the user when
    // there is none.
    void systemInfo();
};

} // namespace velmora
