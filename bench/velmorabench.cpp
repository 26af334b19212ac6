// velmora-bench: runs each measured path of the program against its physical limit (SQLite doing
// the same work through its C API) in one process and prints one line per benchmark: name, our
// milliseconds, the limit's milliseconds and their ratio, each the median of several runs, then
// the ratio's aim and whether the ratio is within it.

#include "bench/benchmarks.h"
#include "bench/benchworkspace.h"

#include "core/database.h"
#include "core/session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>

#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

int main(int argc, char **argv)
{
    // The chart benchmarks paint widgets; no screen is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed after the platform variable is set, so the offscreen choice takes effect; a
    // platform the user already set is kept.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-bench"));
    // Sets QLocale's default to C, so formatting that goes through QLocale is the same on every
    // machine.
    QLocale::setDefault(QLocale::c());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs each measured path of Velmora against its physical limit (SQLite doing the same "
        "work) and prints one tab-separated line per benchmark: name, our milliseconds, the "
        "limit's milliseconds, their ratio, its aim and whether it is met (met, OVER; '-' where no "
        "aim is set). The databases it needs are generated into the work "
        "folder when missing (scale 4: about a minute and 1 GB) and reused afterwards."));
    parser.addHelpOption();
    const QCommandLineOption work(QStringLiteral("work"),
                                  QStringLiteral("Folder of the generated databases (default "
                                                 "velmora-bench-work)."),
                                  QStringLiteral("DIR"), QStringLiteral("velmora-bench-work"));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Run only this benchmark (may be repeated)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("Print the names of the benchmarks."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Print every run's milliseconds to stderr."));
    const QCommandLineOption runs(QStringLiteral("runs"),
                                  QStringLiteral("Run each side N times after its warm-up instead "
                                                 "of the benchmark's own count (1 under a "
                                                 "profiler such as callgrind)."),
                                  QStringLiteral("N"));
    parser.addOptions({work, only, list, verbose, runs});
    parser.process(app);

    // --list prints the names and exits before the workspace is touched, so nothing is generated.
    const std::vector<Benchmark> benchmarks = allBenchmarks();
    if (parser.isSet(list)) {
        for (const Benchmark &b : benchmarks)
            std::printf("%s\n", qPrintable(b.name));
        return 0;
    }
    const QStringList chosen = parser.values(only);
    // Each --only name must match a benchmark exactly; one unknown name stops the program with
    // code 2 before any work is done.
    for (const QString &name : chosen) {
        bool known = false;
        for (const Benchmark &b : benchmarks)
            known = known || b.name == name;
        if (!known) {
            std::fprintf(stderr, "velmora-bench: no benchmark is called %s (see --list)\n",
                         qPrintable(name));
            return 2;
        }
    }

    setVerbose(parser.isSet(verbose));
    if (parser.isSet(runs)) {
        bool ok = false;
        // Non-numbers and values below 1 are refused, both with the usage code 2.
        const int n = parser.value(runs).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "velmora-bench: --runs needs a whole number of at least 1\n");
            return 2;
        }
        setRuns(n);
    }
    // Generates the missing databases in the work folder, which is the slow step on first use, and
    // reuses existing ones.
    BenchWorkspace workspace(parser.value(work));
    if (Status st = workspace.prepare(); !st) {
        std::fprintf(stderr, "velmora-bench: %s\n", qPrintable(st.error()));
        return 1;
    }
    int failures = 0;
    QStringList over;
    for (const Benchmark &b : benchmarks) {
        if (!chosen.isEmpty() && !chosen.contains(b.name)) continue;
        // Scale 0 needs no file. A benchmark that writes gets a scratch copy, so the reused
        // database stays unchanged. Every other benchmark reads the shared database of its scale.
        Result<QString> file = b.scale == 0 ? Result<QString>(QString())
                               : b.writes   ? workspace.scratchCopy(b.scale)
                                            : workspace.database(b.scale);
        Result<Figures> figures =
            file ? Result<Figures>(Figures{}) : Result<Figures>::failure(file.error());
        if (figures && b.scale == 0) {
            figures = b.run(QString());
        } else if (figures) {
            // Logs on to the benchmark's database before running it; a failed log-on counts as
            // that benchmark's failure.
            if (Status st = logOn(file.value()); !st)
                figures = Result<Figures>::failure(st.error());
            else
                figures = b.run(file.value());
        }
        // A failure is printed and counted, and the remaining benchmarks still run.
        if (!figures) {
            std::fprintf(stderr, "velmora-bench: %s: %s\n", qPrintable(b.name),
                         qPrintable(figures.error()));
            ++failures;
            continue;
        }
        // The ratio is ours over the limit, or 0 when the limit took no time. For example, 12 ms
        // against 8 ms gives 1.50, which is over an aim of 1.30.
        const double ratio = figures->limit > 0 ? figures->ours / figures->limit : 0.0;
        if (b.aim > 0 && ratio > b.aim) over << b.name;
        if (b.aim > 0)
            std::printf("%s\t%.2f\t%.2f\t%.2f\taim %.2f\t%s\n", qPrintable(b.name), figures->ours,
                        figures->limit, ratio, b.aim, ratio <= b.aim ? "met" : "OVER");
        else
            std::printf("%s\t%.2f\t%.2f\t%.2f\tno aim\t-\n", qPrintable(b.name), figures->ours,
                        figures->limit, ratio);
        // Flushed after each line so results appear at once even when stdout is a pipe.
        std::fflush(stdout);
    }
    if (!over.isEmpty())
        std::fprintf(stderr, "velmora-bench: over its aim: %s\n", qPrintable(over.join(u", ")));
    // The session is reset first, then the scratch copies are removed, then all databases are
    // closed.
    Session::current().reset();
    workspace.removeScratchCopies();
    Database::closeAll();
    // Exits with 1 only when a benchmark failed; a ratio over its aim still exits with 0.
    return failures ? 1 : 0;
}
