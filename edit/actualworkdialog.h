#pragma once

#include "core/result.h"
#include "edit/actualwork.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;

namespace velmora {

class EditGrid;

// The actual work entry window (frmActual): the lines behind one cell of a staff or material
// grid, entered into the pending work of the editor that opened it. The caller sets the pb
// fields, calls exec() and, after pbOk, takes pbQuantity and pbCost.
class ActualWorkDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ActualWorkDialog(PendingWork &pending, QWidget *parent = nullptr);
    ~ActualWorkDialog() override;

    QString pbRegim;        // "Staff", "StaffEst", "Material", "MaterialEst"
    QString pbCaption;      // the window caption
    long pbTekKey = 0;      // task
    long pbMaterialKey = 0; // person (staff modes) or material
    QDate pbStartDate;      // defaults of new lines
    QDate pbEndDate;
    bool pbOk = false;
    double pbQuantity = 0;
    double pbCost = 0;    // the average rate or price, rounded to cents
    double exactCost = 0; // the same unrounded: what totals multiply with

    // The rate or cost a new line starts with; by default the person's hourly rate or the
    // material's cost from the database.
    std::function<double(WorkMode mode, long key)> defaultRateLookup;

    // Reads the pair's lines into the grid and sizes the window from the settings of its mode.
    // exec() does this first and shows the failure instead of an empty window.
    Status prepare();
    int exec() override;

    EditGrid *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Puts the window beside `anchor`: below it in the upper half of the screen, above it in
    // the lower half.
    void placeNear(const QWidget *anchor);

protected:
    void done(int result) override;

private:
    void okClicked();
    void cellChanged(int row, int column);
    double defaultRate();
    QString settingsSection() const;

    PendingWork &m_pending;
    std::unique_ptr<ActualWork> m_work;
    EditGrid *m_grid;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_prepared = false;
    bool m_haveRate = false;
    double m_rate = 0;
};

} // namespace velmora
