#pragma once

#include <QString>

namespace velmora {

// Where long file work reports how far it is; a window shows a cancellable progress dialog,
// the command line a percentage on a terminal. Called on the thread that does the work.
class Progress
{
public:
    virtual ~Progress() = default;
    // A new stage begins ("Backing up ..."); `done` of `total` restarts at 0.
    virtual void begin(const QString &label) = 0;
    // Returns false when the user asked to stop: the work then undoes what it has done.
    virtual bool update(qint64 done, qint64 total) = 0;
    // The work is over (done or failed): a dialog closes.
    virtual void end() {}
};

// The message of work the user stopped.
QString cancelledMessage();

// Reports nowhere and never stops.
class NoProgress final : public Progress
{
public:
    void begin(const QString &) override {}
    bool update(qint64, qint64) override { return true; }
};

} // namespace velmora
