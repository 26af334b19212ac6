#pragma once

#include "mail/mailclientimport.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmora {

// What the import windows share: the progress of the current folder, the row being added, OK
// and Cancel, and the running state. While an import runs the window is application-modal and
// lets events through only so that Cancel can be pressed; Cancel, Escape or closing the window
// then stops the import and nothing of it is kept.
class MailImportWindow : public QDialog, protected ImportObserver
{
    Q_OBJECT

public:
    enum State { Idle = 0, Importing = 1, StopRequested = 2 };

    // The folder or file to import from; the mail store of the settings unless set.
    QString sourcePath;

    State state() const { return m_state; }
    // Runs the import (the OK button); the window closes when it ends, whatever the outcome.
    void start();

    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblImport = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

public slots:
    void reject() override;

protected:
    MailImportWindow(MailItemKind kind, QWidget *parent);
    // Builds the shared bottom part under the window's own controls; `current` shows the row
    // being added.
    void finishLayout(QWidget *inputs, QLabel *current);
    virtual Result<ImportSummary> runImport(const QVector<MailClientFolder> &folders) = 0;
    // The controls that are locked while the import runs.
    QWidget *m_inputs = nullptr;

    void beginFolder(const QString &path, int items) override;
    bool itemDone(int index, const QString &added) override;
    void closeEvent(QCloseEvent *event) override;

private:
    MailItemKind m_kind;
    State m_state = Idle;
    QLabel *m_current = nullptr;
};

// "Import Contacts from OutLook" with the mail client named as ours: the category and type of
// the new persons and companies.
class ImportContacts final : public MailImportWindow
{
    Q_OBJECT

public:
    explicit ImportContacts(QWidget *parent = nullptr);

    QComboBox *cmbCategoryP = nullptr;
    QComboBox *cmbTypeP = nullptr;
    QComboBox *cmbCategoryC = nullptr;
    QComboBox *cmbTypeC = nullptr;
    QLabel *Label6 = nullptr;

protected:
    Result<ImportSummary> runImport(const QVector<MailClientFolder> &folders) override;
};

// "Import Tasks from Outlook", likewise: the project, category and type of the new tasks.
class ImportTasks final : public MailImportWindow
{
    Q_OBJECT

public:
    explicit ImportTasks(QWidget *parent = nullptr);

    QLineEdit *txtProject = nullptr; // the project's key in its property "Tag"
    QPushButton *cmdProject = nullptr;
    QComboBox *cmbCategory = nullptr;
    QComboBox *cmbType = nullptr;
    QLabel *Label1 = nullptr;

    void pickProject();

protected:
    Result<ImportSummary> runImport(const QVector<MailClientFolder> &folders) override;
};

// The calendar import has no choices: its window only shows the progress and offers Cancel.
class ImportCalendar final : public MailImportWindow
{
    Q_OBJECT

public:
    explicit ImportCalendar(QWidget *parent = nullptr);
    QLabel *lblSubject = nullptr;

protected:
    Result<ImportSummary> runImport(const QVector<MailClientFolder> &folders) override;
};

// "Import Calendar from Mail Client": runs at once; `tint` colours the main window while it runs
// (true) and restores it (false).
void ImportOutlookCalendar(QWidget *parent, const std::function<void(bool)> &tint,
                           const QString &sourcePath = QString());

// The File menu's exports: ask for the file (`pickFile` stands in for the file dialog in tests),
// write it, and say how many items went out. The calendar holds an administrator's whole
// calendar and any other user's own items.
using ExportFilePicker = std::function<QString(QWidget *parent, const QString &suggested)>;
void ExportContactsToFile(QWidget *parent, const ExportFilePicker &pickFile = {});
void ExportCalendarToFile(QWidget *parent, const ExportFilePicker &pickFile = {});

} // namespace velmora
