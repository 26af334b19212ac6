#pragma once

#include "core/result.h"

#include <QList>
#include <QString>

namespace velmora::bench {

// The folder that holds the generated databases of the benchmarks (made when missing, reused
// when present) and the program folder the benchmarks run in.
class BenchWorkspace
{
public:
    explicit BenchWorkspace(QString folder);

    // Makes the folder and its program folder, and points the program at the latter.
    Status prepare();
    // The generated database of a scale, written first when it is missing.
    Result<QString> database(int scale);
    // A copy of that database for benchmarks that write, made afresh once per run of the tool,
    // so that the generated file stays as the generator wrote it.
    Result<QString> scratchCopy(int scale);
    // Removes the copies.
    void removeScratchCopies();

private:
    QString databasePath(int scale) const;
    QString scratchPath(int scale) const;

    QString m_folder;
    QList<int> m_copied;
};

} // namespace velmora::bench
