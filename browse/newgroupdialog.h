#pragma once

#include "browse/categorytree.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// The group dialog (`frmNew`): a name and a parent entry for a new or renamed classification
// entry, or, in search mode, the text a list's Find looks for.
class NewGroupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NewGroupDialog(QWidget *parent = nullptr);

    // In.
    QString pbRegim;       // the classification table
    long tekKey = 0;       // the entry renamed; 0 = a new one
    bool pbSearch = false; // search mode
    // In (search mode: the initial text); out: the trimmed text.
    QString pbName;
    // Out.
    long pbParent = 0;
    bool pbOk = false;

    // Fills the dialog for the fields above, reading the table's entries in tree order (not in
    // search mode). The renamed entry and the entries below it are not offered as its parent.
    // False (after telling why) when the entries cannot be read.
    bool prepare();

    QLineEdit *Text1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void ok();
};

} // namespace velmora
