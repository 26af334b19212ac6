#pragma once

#include "core/prompter.h"
#include "core/rights.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

namespace velmora {

// The login and connection state of the program, usable without any window: the login dialog
// is one way to fill it; tools and tests log in directly.
class Session
{
public:
    // The session this thread acts for: the one an ActingScope set on this thread, else the
    // program's. Rights checks and row stamps read it, so a server thread answering one user's
    // request never sees another's rights.
    static Session &current();
    // The program's own session (the desktop program has only this one).
    static Session &program();

    // Makes `session` the one the current thread acts for until the scope ends (scopes nest).
    class ActingScope
    {
    public:
        explicit ActingScope(Session &session);
        ~ActingScope();
        ActingScope(const ActingScope &) = delete;
        ActingScope &operator=(const ActingScope &) = delete;

    private:
        Session *m_previous;
    };

    // Connection state.
    QString ConnectString; // "" = no database
    QString DatabaseKind;  // kind last given to BuildConnectionString
    int WebMode = 0;       // 1 = remote web database
    QString WebBaseUrl;
    QByteArray WebCookie; // the remote database's session, "name=value"; "" = none

    // Login state.
    bool LoggedOn = false;
    bool QueryBusy = false;
    long CurrentUserKey = 0;
    long CurrentUserStatus = 0; // 0 = administrator, meaningful only while logged on
    long CurrentPersonKey = 0;
    Rights rights; // cleared until a login loads them

    // Asked when data is needed and nobody is logged on; returns whether a login succeeded.
    std::function<bool()> loginHook;

    bool isAdministrator() const { return LoggedOn && CurrentUserStatus == 0; }
    bool can(Right right) const { return LoggedOn && rights.has(right); }

    Prompter &prompter();
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }

    // Back to the state of a fresh start (tests and database switches).
    void reset();

    // A row this session inserted by the temporary-mark protocol: the stamps it gave the row
    // when it finished creating it (column name in lower case -> value; empty while the row is
    // still marked); null when the session did not insert `key` of `table`. Only the data layer
    // records these (see OwnInsertLedger in dataaccess.cpp).
    const QHash<QString, QVariant> *ownInsert(const QString &table, long key) const;

private:
    friend class OwnInsertLedger;
    Prompter *m_prompter = nullptr;
    // table (lower case) -> key -> the stamps as finished; empty = inserted, still marked.
    QHash<QString, QHash<long, QHash<QString, QVariant>>> m_ownInserts;
};

} // namespace velmora
