#pragma once

#include "mail/imapclient.h"
#include "mail/importsettings.h"
#include "mail/mailimport.h"
#include "mail/mailsources.h"
#include "mail/mailstore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QGroupBox;

namespace velmora {

class ImapReceiver;
class OrderOptionsTab;
class Pop3Receiver;

// The e-mail import window "ImportEmail": the source (mail-store folder, a folder of .eml/.msg
// files, a POP3 mailbox, an IMAP folder), the rules a message becomes a document by, and the order options.
// The work itself is EmailImporter's; this window collects the choices and shows the progress.
class ImportEmailWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ImportEmailWindow(QWidget *parent = nullptr);
    ~ImportEmailWindow() override;

    // What the last import did, as shown at its end (for tests and the caller).
    const ImportTally &tally() const { return m_tally; }

    // Asks for an order's product name; tests replace the input box.
    void setProductNamePrompt(EmailImporter::ProductNamePrompt prompt)
    {
        m_prompt = std::move(prompt);
    }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildGeneralTab(QWidget *tab);
    void loadSettings();
    ImportSettings collectSettings() const;
    ImportRules currentRules() const;
    void sourceChanged();
    void okClicked();
    void pickProject();
    void pickTask();
    void pickFolder();
    void pickAttachFolder();
    void pickCaFile();

    bool importStoreFolder(const ImportRules &rules);
    bool importFolder(const ImportRules &rules);
    void startPop3();
    void pop3Finished(bool ok, const QString &error, const QVector<QByteArray> &messages);
    void receiveChecked();
    ImapAccount imapAccount() const;
    void startImap();
    void imapFinished(bool ok, const QString &error, const QVector<ImapMessage> &messages);
    void listImapFolders();
    void showMessageList(const QString &host);

    // The server fields are one set of widgets for POP3 and IMAP; the account not shown is kept
    // here, so that each keeps its own settings.
    struct ServerFields
    {
        QString host, user, password, caFile;
        int port = 0;
        MailSecurity security = MailSecurity::StartTls;
    };
    ServerFields shownFields() const;
    void showFields(const ServerFields &fields);

    // Runs the messages through the importer with progress and Cancel; false when cancelled.
    bool runImport(const ImportRules &rules, const QVector<IncomingMessage> &messages,
                   QVector<long> *keys = nullptr);
    void setBusy(bool busy);
    void showSummary();

    QTabWidget *m_tabs;
    QRadioButton *m_optStore, *m_optFolder, *m_optPop3, *m_optImap;
    QComboBox *cmbImapFolder;
    QPushButton *cmdImapFolders;
    QComboBox *cmbOutlookFolder;
    QLineEdit *txtFolder;
    QLineEdit *txtHost, *txtUsername, *txtPass, *txtCaFile;
    QSpinBox *m_port;
    QComboBox *m_security;
    QCheckBox *chkUpdate;
    QLineEdit *txtProject, *txtTask;
    QComboBox *cmbCategory, *cmbType, *cmbStatus, *cmbPriority;
    QLineEdit *txtDocumentName, *txtSubject, *txtNotes;
    QComboBox *cmbName, *cmbSubject, *cmbNotes;
    QCheckBox *chkParseFrom, *chkAddCompany, *chkAttachFolder;
    QComboBox *cmbCategoryP2, *cmbCategoryC2;
    QLineEdit *txtAttachFolder;
    QPushButton *cmdAttachFolder;
    QGroupBox *FramePOP3;
    QTreeWidget *ListView1;
    QProgressBar *ProgressBar1;
    QLabel *lblImport;
    QPushButton *OKButton, *CancelButton;
    OrderOptionsTab *m_order;
    Pop3Receiver *m_receiver;
    ImapReceiver *m_imap;

    QVector<MailFolder> m_folders;
    QVector<ListChoice> m_documents, m_types, m_persons, m_companies, m_materials;
    long m_project = 0, m_task = 0;
    QVector<QByteArray> m_pop3Messages;
    QVector<long> m_pop3Keys;
    QVector<ImapMessage> m_imapMessages; // the list holds these when it shows an IMAP folder
    bool m_listIsImap = false;
    ServerFields m_hiddenFields;
    bool m_fieldsAreImap = false;
    bool m_busy = false;
    bool m_cancelRequested = false;
    ImportTally m_tally;
    EmailImporter::ProductNamePrompt m_prompt;
};

} // namespace velmora
