#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace velmora::test {

// An Outlook .msg file for the tests, written as an OLE compound file through libgsf.
struct MsgFixture
{
    QString subject, senderName, senderAddress, displayTo, body, messageId;
    QByteArray html;
    QDateTime submitted;
    struct Attachment
    {
        QString name;
        QByteArray data;
    };
    QVector<Attachment> attachments;
};

bool writeMsgFile(const QString &path, const MsgFixture &msg);

} // namespace velmora::test
