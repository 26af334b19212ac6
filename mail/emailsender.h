#pragma once

#include "mail/emailsend.h"
#include "mail/outgoingmail.h"

#include <QDialog>
#include <QElapsedTimer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace velmora {

class SendJob;

// "Send Document via  Email": sends a document to one person or to a list of persons, each
// message with its salutation line, the text, the signature and the document's files. Set the
// inputs, call load(), then exec(); read pbOk and pbHistory afterwards.
class EmailSender : public QDialog
{
    Q_OBJECT
public:
    explicit EmailSender(QWidget *parent = nullptr);
    ~EmailSender() override;

    // Inputs.
    long pbDocumentKey = 0;
    QString EmailSubject;
    QString EmailBody;
    QString EmailAttachment; // paths joined by ";"
    long PersonTo = 0;
    long CompanyTo = 0;
    // Outputs.
    bool pbOk = false;
    QString pbHistory;

    // Fills the window from the settings and the inputs; false (after a message) when it
    // cannot open.
    bool load();

    // The window for a document, modal: the history line it returns, "" when it could not open
    // or sent nothing worth a line.
    static QString sendDocument(QWidget *parent, long documentKey, const QString &subject,
                                const QString &body, const QStringList &files, long personTo,
                                long companyTo);

    enum Option { ToPerson = 0, ToCategory = 1, ToType = 2, ToCompany = 4, ToAssigned = 5 };
    void setOption(Option option);
    bool isSending() const;

    // Controls, named as the window's users know them.
    QLineEdit *txtFromName, *txtFromEmail;
    QRadioButton *optPerson, *optCategory, *optType, *optCompany, *optAssigned;
    QLineEdit *txtPersonTo, *txtPersonToEmail, *txtCompany;
    QPushButton *cmdPersonTo, *cmdCompany;
    QComboBox *cmbCategory, *cmbType, *cmbSalut;
    QCheckBox *chkName;
    QLineEdit *txtFrom, *txtTo, *txtSalut1, *txtSalut2, *txtSubject, *txtAttach;
    QPlainTextEdit *txtMsg, *txtSignature;
    QPushButton *cmdSend, *Command1, *CancelButton;
    QLabel *lblProgress, *lblTime;
    QProgressBar *barProgress;
    QListWidget *lstStatus;

    // A chosen person or company (0 when the box was typed into or cleared).
    long personKey() const { return m_personKey; }
    long companyKey() const { return m_companyKey; }
    void choosePerson(long key);
    void chooseCompany(long key);

public Q_SLOTS:
    void send();
    void done(int result) override;

Q_SIGNALS:
    // A message went (after its record was written), for whoever watches the window.
    void messageAccepted(int index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateEnabled();
    void options();
    bool prepare(QVector<OutgoingMail> &mails);
    void stopSending(const QString &message, QWidget *focus = nullptr);
    void onAccepted(int index);
    void onFailed(int index, const QString &reason);
    void onFinished(int sent);

    long m_personKey = 0;
    long m_companyKey = 0;
    bool m_list = false;
    QString m_historyPart;
    QVector<Recipient> m_recipients;
    QVector<OutgoingMail> m_mails;
    QStringList m_failures;
    std::unique_ptr<SendJob> m_job;
    QElapsedTimer m_timer;
    bool m_closeWhenDone = false;
};

} // namespace velmora
