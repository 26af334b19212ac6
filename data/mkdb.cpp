// velmora-mkdb FOLDER: writes the delivered databases "plandb.ddb" and "iplandb.ddb" into FOLDER
// from the compiled-in schema. Run by the build; replaces the files it wrote before.

#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-mkdb FOLDER\n");
        return 2;
    }
    const QDir folder(QFile::decodeName(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "velmora-mkdb: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const char *name : {"plandb.ddb", "iplandb.ddb"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        if (QFile::exists(path) && !QFile::remove(path)) {
            std::fprintf(stderr, "velmora-mkdb: cannot replace %s\n", qPrintable(path));
            return 1;
        }
        if (const velmora::Status st = velmora::createDatabaseFile(path); !st) {
            std::fprintf(stderr, "velmora-mkdb: %s\n", qPrintable(st.error()));
            return 1;
        }
    }
    return 0;
}
