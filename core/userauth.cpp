#include "core/userauth.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/passwordhash.h"
#include "core/recordset.h"
#include "core/remoteclient.h"
#include "core/session.h"

#include <QCoreApplication>

namespace velmora {
namespace {

// Reads a user row's status and rights into the session; an administrator gets every right.
void applyRights(Session &s, const Recordset &rs)
{
    s.CurrentUserStatus = ToLong(rs.value(QStringLiteral("Status")));
    if (s.CurrentUserStatus == 0) {
        s.rights.grantAll();
        return;
    }
    for (Right r : allRights()) {
        const QVariant v = rs.value(rightName(r));
        bool numeric = false;
        const double d = isNull(v) ? 0 : v.toDouble(&numeric);
        s.rights.set(r, numeric && d == 1 ? 1 : 0);
    }
}

} // namespace

Result<bool> Logon(const QString &userName, const QString &password)
{
    Session &s = Session::current();
    s.LoggedOn = false;
    if (s.WebMode == 1) {
        auto rows = remoteLogon(s, userName, password);
        if (!rows) return Result<bool>::failure(rows.error());
        Recordset &rs = rows.value();
        if (!rs.isOpen() || rs.recordCount() == 0) return false;
        rs.moveFirst();
        s.LoggedOn = true;
        s.CurrentUserKey = ToLong(rs.value(QStringLiteral("PKey")));
        s.CurrentPersonKey = ToLong(rs.value(QStringLiteral("PersonKey")));
        s.rights.clear();
        applyRights(s, rs);
        return true;
    }
    if (s.ConnectString.isEmpty()) return false;
    auto db = sessionDataSource();
    if (!db) return Result<bool>::failure(db.error());

    // Read directly, not through OpenRecordset: its busy guard is up while the login dialog is.
    Recordset rs;
    const QString sql = QStringLiteral("select * from users where ucase(UserName)='%1'")
                            .arg(QuoteSql(userName.toUpper()));
    if (Status st = (*db)->openRecordset(rs, sql); !st) return Result<bool>::failure(st.error());
    bool derived = false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // A row without a password (Null) matches nothing: only the delivered empty text is the
        // empty password.
        const QVariant stored = rs.value(QStringLiteral("UPassword"));
        bool rehash = false;
        derived = derived || (!isNull(stored) && isPasswordHash(stored.toString()));
        if (isNull(stored) || !verifyPassword(password, stored.toString(), &rehash)) continue;
        const long key = ToLong(rs.value(QStringLiteral("PKey")));
        if (rehash) {
            // An old plain password is replaced by its hash the first time it is used. A file
            // that cannot be written keeps it until a later login can.
            rs.setValue(QStringLiteral("UPassword"), hashPassword(password));
            if (!(*db)->saveRecordset(rs)) rs.cancelBatch();
        }
        s.LoggedOn = true;
        s.CurrentUserKey = key;
        s.CurrentPersonKey = ToLong(rs.value(QStringLiteral("PersonKey")));
        // Whoever logs in acts with their own rights from the first moment.
        s.rights.clear();
        applyRights(s, rs);
        return true;
    }
    if (!derived) verifyNoPassword(password);
    return false;
}

void Logout()
{
    Session &s = Session::current();
    if (s.WebMode == 1 || !s.WebCookie.isEmpty()) remoteLogout(s);
    s.LoggedOn = false;
    s.CurrentUserKey = 0;
    s.rights.clear();
}

Status LoadUserRights(long userKey)
{
    auto found = ReloadUserRights(userKey);
    return found ? Status() : Status::failure(found.error());
}

Result<bool> ReloadUserRights(long userKey)
{
    Session &s = Session::current();
    const QString sql = QStringLiteral("select * from users where PKey=%1").arg(userKey);
    Recordset rs;
    if (s.WebMode == 1) {
        // Read directly, as the local branch does: the busy guard may be up.
        if (Status st = remoteSource().openRecordset(rs, sql); !st)
            return Result<bool>::failure(st.error());
    } else {
        auto db = sessionDataSource();
        if (!db) return Result<bool>::failure(db.error());
        if (Status st = (*db)->openRecordset(rs, sql); !st)
            return Result<bool>::failure(st.error());
    }
    if (rs.eof()) return false;
    applyRights(s, rs);
    return true;
}

} // namespace velmora
