// One copy of the program writing to a shared database file: saves `count` new tasks by the
// temporary-mark protocol and changes each one once more, reporting any failure on stderr.
// Usage: velmora_dbwriter FILE COUNT TAG USERKEY
#include "core/dataaccess.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace velmora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return 2;
    Session &s = Session::current();
    s.ConnectString = BuildConnectionString("1", args[1], "", "", "");
    s.LoggedOn = true;
    s.CurrentUserKey = args[4].toLong();
    s.rights.grantAll();
    QTextStream err(stderr);
    const int count = args[2].toInt();
    for (int i = 0; i < count; ++i) {
        Recordset rs;
        if (Status st = OpenRecordset(rs, "select * from Task where PKey=0"); !st) {
            err << "open: " << st.error() << '\n';
            return 1;
        }
        rs.addNew();
        rs.setValue("TskName", QStringLiteral("%1-%2").arg(args[3]).arg(i));
        auto key = SaveNewRecord(rs, "Task");
        if (!key) {
            err << "new record: " << key.error() << '\n';
            return 1;
        }
        if (Status st = WebExecute(QStringLiteral("update Task set EstimateCost=%1 where PKey=%2")
                                       .arg(i)
                                       .arg(key.value()));
            !st) {
            err << "update: " << st.error() << '\n';
            return 1;
        }
    }
    return 0;
}
