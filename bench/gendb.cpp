// velmora-gendb: writes a synthetic Velmora database for benchmarks, or a small demo database.

#include "bench/databasegenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace velmora;

// Parses the command line into GeneratorOptions, optionally deletes an existing output file, runs
// generateDatabase and prints the row counts with the elapsed time. Exit code 2 means bad
// arguments, 1 a failed removal or generation, and 0 success.
int main(int argc, char **argv)
{
    // The application object has to exist before parser.process, which reads its arguments and
    // ends the program on --help or an unknown option.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-gendb"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a complete, consistent Velmora database with generated records.\n"
        "--scale 1 is a small firm (about 50 projects and 1,000 tasks); every step multiplies the "
        "record counts by 10 (3: about 100,000 tasks, 4: about 1,000,000).\n"
        "--demo writes a small believable database with dates around today instead."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("The database file to write."),
                                 QStringLiteral("FILE"));
    // When --scale is absent, value() falls back to the default "1", so scaleOk is false only when
    // a non-integer is given.
    const QCommandLineOption scale(QStringLiteral("scale"),
                                   QStringLiteral("Size, 0 to 5 (default 1)."), QStringLiteral("N"),
                                   QStringLiteral("1"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the random numbers (default 1)."),
                                  QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Write the small demo database."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Replace FILE when it exists."));
    parser.addOptions({out, scale, seed, demo, force});
    parser.process(app);

    const QString path = parser.value(out);
    bool scaleOk = false, seedOk = false;
    GeneratorOptions options;
    options.scale = parser.value(scale).toInt(&scaleOk);
    options.seed = parser.value(seed).toULongLong(&seedOk);
    options.demo = parser.isSet(demo);
    // Demo dates centre on today's serial day, counted from 1899-12-30; for example 1899-12-31
    // gives 1 and 1900-01-01 gives 2. Without --demo, today stays 0, so the generator's fixed day
    // applies and the seed alone decides the output.
    if (options.demo) options.today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    // A missing --out or an unparsable number prints the help and exits with 2 before any file is
    // touched.
    if (path.isEmpty() || !scaleOk || !seedOk) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    // generateDatabase requires a path that does not exist yet, so --force removes the file first.
    // Without --force, an existing file goes to the generator, which reports it as an error.
    if (parser.isSet(force) && QFile::exists(path) && !QFile::remove(path)) {
        std::fprintf(stderr, "velmora-gendb: cannot replace %s\n", qPrintable(path));
        return 1;
    }

    QElapsedTimer timer;
    // The timer starts after argument handling and file removal, so it measures only generation.
    timer.start();
    const Result<GeneratorCounts> counts = generateDatabase(path, options);
    if (!counts) {
        std::fprintf(stderr, "velmora-gendb: %s\n", qPrintable(counts.error()));
        return 1;
    }
    // The counts are int64_t and are cast to long long to match %lld. Elapsed milliseconds are
    // divided by 1000, so 2345 ms prints as 2.3 s.
    const GeneratorCounts &c = *counts;
    std::printf("%s: %lld projects, %lld tasks, %lld links, %lld staff rows, %lld persons, "
                "%lld companies, %lld materials, %lld material movements, %lld accounts, "
                "%lld money transactions, %lld documents, %lld events, %lld users; "
                "%lld rows in %.1f s\n",
                qPrintable(path), static_cast<long long>(c.projects),
                static_cast<long long>(c.tasks), static_cast<long long>(c.predecessors),
                static_cast<long long>(c.jobs), static_cast<long long>(c.persons),
                static_cast<long long>(c.companies), static_cast<long long>(c.materials),
                static_cast<long long>(c.materialActions), static_cast<long long>(c.accounts),
                static_cast<long long>(c.moneyActions), static_cast<long long>(c.documents),
                static_cast<long long>(c.events), static_cast<long long>(c.users),
                static_cast<long long>(c.total), static_cast<double>(timer.elapsed()) / 1000.0);
    return 0;
}
