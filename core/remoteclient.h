#pragma once

#include "core/datasource.h"
#include "core/result.h"

#include <QByteArray>
#include <QString>

namespace velmora {

class Recordset;
class Session;

// The client of the remote web database: every record operation of the session that acts on
// this thread travels to the server pages under its WebBaseUrl, with the session's cookie.
// Every value in an address is percent-encoded whole, so "&", "#", "+" and "%" arrive as typed.
// Replies are XML rowsets read as their declaration says (UTF-8).
class RemoteDatabase final : public DataSource
{
public:
    // "getdata.asp?ID=" + the SQL text; a text too long for an address is posted as "ID=...".
    Status openRecordset(Recordset &rs, const QString &sql) override;
    // POSTs the pending rows to "putdata.asp"; the server's answer decides: "Updated" with the
    // keys of the new rows, which the record set takes, or the reason nothing was saved.
    Status saveRecordset(Recordset &rs) override;
    // "exedata.asp?ID=" + the statement (posted when long, as a query is); done only when the
    // reply is exactly "Updated".
    Status execute(const QString &sql) override;
};

// "logon.asp?ID=" + name + "&PW=" + password: the user's row (no password) when the pair is
// right, an empty record set when it is wrong; keeps the session cookie in `session`.
Result<Recordset> remoteLogon(Session &session, const QString &userName, const QString &password);
// "logout.asp?ID=" + the user key; the server ends the session. Forgets the cookie.
void remoteLogout(Session &session);

// The address of one server page for the session, with `value` percent-encoded after "?ID=".
QString remotePageAddress(const Session &session, const QString &page, const QString &value);

} // namespace velmora
