#pragma once

#include "core/result.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora {

// The user editor: login name, password, the person the user is, status and access rights.
class UserEditor : public QDialog
{
    Q_OBJECT

public:
    explicit UserEditor(QWidget *parent = nullptr);

    long pbTekKey = 0; // the user to edit, 0 = new; the saved key afterwards
    long pbCategory = 0;
    long pbType = 0;
    QString pbLastKey;
    int pbTopRow = 0;
    bool pbOk = false;

    // Reads the user (or starts a new one); false with a message when the database failed.
    bool load();
    // The OK button's work: validates in the order users meet the messages, then saves.
    bool save();

    QLineEdit *txtPerson = nullptr;
    QToolButton *cmdPerson = nullptr;
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QComboBox *Combo1 = nullptr;
    QComboBox *cmbCategory = nullptr;
    QComboBox *cmbType = nullptr;
    QGroupBox *FrameAccess = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QCheckBox *rightBox(const QString &field) const { return m_rights.value(field); }
    long personKey() const { return m_personKey; }
    void setPerson(long key);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildRightsGrid();
    void changed();
    void statusChosen();
    void choosePerson();
    bool validateAndSave();
    Status write();

    QHash<QString, QCheckBox *> m_rights;
    long m_personKey = 0;
    int m_storedStatus = 1;
    bool m_loading = false;
    bool m_closingAfterSave = false;
};

} // namespace velmora
