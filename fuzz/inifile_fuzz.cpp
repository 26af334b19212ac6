// Settings files as a user, an editor or another program may have left them: any bytes.
// Every key the file seems to name is read with each reader; then one key is written and the
// file read again: the new key reads back, and every other key reads as it did before.
#include "fuzzsupport.h"

#include "core/inifile.h"

#include <QFile>
#include <QHash>
#include <QStringList>

using namespace velmora;

VELMORA_FUZZ_APPLICATION

namespace {

// A name the program could use for a section or a key: no blanks around it, nothing that the
// file's syntax gives a meaning.
bool plainName(const QString &name)
{
    if (name.isEmpty() || name.trimmed() != name || name.size() > 40) return false;
    for (QChar c : name)
        if (c == u'[' || c == u']' || c == u'=' || c == u'\r' || c == u'\n' || c < u' ')
            return false;
    return true;
}

struct Probe
{
    QString section, key;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024) return 0;
    const QString file = fuzz::folder() + QStringLiteral("/Planora.ini");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    // The names the text holds, roughly as a person reading it would see them.
    QVector<Probe> probes{{QStringLiteral("PlanMain"), QStringLiteral("FontName")}};
    QString section = QStringLiteral("PlanMain");
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    for (const QString &line : text.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[')) {
            section = t.mid(1, t.indexOf(u']') - 1);
        } else if (const qsizetype eq = t.indexOf(u'='); eq > 0) {
            probes.append({section, t.left(eq)});
        }
        if (probes.size() >= 24) break;
    }

    QHash<QString, QString> before;
    for (const Probe &p : probes) {
        const QString v = ReadIni(file, p.section, p.key, QStringLiteral("\x01absent"));
        FUZZ_CHECK(v.size() <= kIniValueLimit || v == QStringLiteral("\x01absent"));
        ReadIniNumber(file, p.section, p.key, 1.5);
        ReadIniInt(file, p.section, p.key, 7);
        ReadIniBool(file, p.section, p.key, true);
        before.insert(p.section.toCaseFolded() + u'\n' + p.key.toCaseFolded(), v);
    }

    // Writing one key into whatever the file holds.
    const Probe target = probes.last();
    if (!plainName(target.section) || !plainName(target.key)) return 0;
    const QString value = QStringLiteral("written by the fuzzer");
    const Status written = writeIniKeys(file, target.section, {{target.key, value}});
    FUZZ_CHECK(written.ok());
    FUZZ_CHECK(ReadIni(file, target.section, target.key) == value);
    const QString targetId = target.section.toCaseFolded() + u'\n' + target.key.toCaseFolded();
    for (const Probe &p : probes) {
        const QString id =
            p.section.trimmed().toCaseFolded() + u'\n' + p.key.trimmed().toCaseFolded();
        if (id == targetId) continue;
        FUZZ_CHECK(ReadIni(file, p.section, p.key, QStringLiteral("\x01absent")) ==
                   before.value(p.section.toCaseFolded() + u'\n' + p.key.toCaseFolded()));
    }
    return 0;
}
