#pragma once

#include <QString>

namespace velmora {

// Every question or message that code below the windows would show goes through here, so that
// tests answer it and nothing blocks. The program installs a message-box prompter at start-up.
class Prompter
{
public:
    enum class Icon { Information, Warning, Critical, Question };

    virtual ~Prompter() = default;
    virtual void message(const QString &text, const QString &title, Icon icon) = 0;
    // Yes/No; `defaultYes` decides which button Enter presses.
    virtual bool askYesNo(const QString &text, const QString &title, bool defaultYes,
                          int helpContext) = 0;
};

} // namespace velmora
