// One copy of the program writing settings: writes COUNT keys "<TAG><i>" of section "Keys" of
// FILE, one WriteIni each, and reports the first failure on stderr.
// Usage: velmora_iniwriter FILE TAG COUNT
#include "core/inifile.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace velmora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    const int count = args[3].toInt();
    for (int i = 0; i < count; ++i) {
        const Status st =
            writeIniKeys(args[1], "Keys", {{args[2] + QString::number(i), QString::number(i)}});
        if (!st) {
            QTextStream(stderr) << st.error() << '\n';
            return 1;
        }
    }
    return 0;
}
