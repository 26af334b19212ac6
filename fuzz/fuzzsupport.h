#pragma once

// What every fuzz target shares: a QCoreApplication for the run, a private folder, and a check
// that stops the run on a broken promise of the parser, so that libFuzzer keeps the input.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace velmora::fuzz {

inline void startApplication(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
}

// A folder of our own for the run; in memory where the machine has /dev/shm, since some
// targets write a file per input.
inline QString folder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/velmora-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/velmora-fuzz-XXXXXX"));
    return dir.path();
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

[[noreturn]] inline void fail(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
    std::abort();
}

} // namespace velmora::fuzz

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) ::velmora::fuzz::fail(#condition, __FILE__, __LINE__);                   \
    } while (false)

#define VELMORA_FUZZ_APPLICATION                                                                   \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                                   \
    {                                                                                              \
        ::velmora::fuzz::startApplication(argc, argv);                                             \
        return 0;                                                                                  \
    }
