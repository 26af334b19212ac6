#pragma once

#include "browse/filterstate.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QGridLayout;
class QPushButton;

namespace velmora {

// A kind's filter window: one row per condition, each switched on by its check box. OK saves
// every control and switches the filter on; Cancel (or closing) switches it off and keeps them.
// The list rebuilds the condition from the saved state on every reload.
class FilterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FilterDialog(const FilterDefinition &definition, QWidget *parent = nullptr);

    QString pbCurrent_Form;   // the settings section
    QString pbFilter_String;  // out: the condition, "" when none applies
    bool pbFilterIni = false; // out: true after OK

    // Restores every control from the settings file; false (with the message shown) when the
    // status or priority entries could not be read.
    bool Form_Load();
    // Saves, switches the filter on and closes; false (message shown, window left open) when
    // the settings file could not be written.
    bool cmdOK_Click();
    void cmdCancel_Click();

    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    // A control by the name of the key it is saved under ("chkStatus", "txtManager", ...), or a
    // picker button ("cmdManager").
    QWidget *control(const QString &name) const { return m_controls.value(name); }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildRow(const FilterCondition &c, QGridLayout *grid, int row);
    void pick(const FilterCondition &c);
    void enableRow(const FilterCondition &c);
    void showState(const FilterState &state);
    FilterState stateOfControls() const;

    const FilterDefinition &m_definition;
    QHash<QString, QWidget *> m_controls;
    QString m_ini;
};

// The caption a picked record shows: a person's first and last name, a company's full name (else
// its name), a project's full name (else its name); "" when there is none.
QString pickedRecordName(const QString &kind, long key);

} // namespace velmora
