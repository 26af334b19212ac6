#pragma once

#include "core/prompter.h"

namespace velmora {

// The prompter of the running program: plain message boxes over the active window.
class MessageBoxPrompter final : public Prompter
{
public:
    void message(const QString &text, const QString &title, Icon icon) override;
    bool askYesNo(const QString &text, const QString &title, bool defaultYes,
                  int helpContext) override;
};

} // namespace velmora
