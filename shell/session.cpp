#include "shell/session.h"

namespace velmora {
namespace {

// Used until the program installs its own: answers No and shows nothing, so nothing blocks.
class SilentPrompter final : public Prompter
{
public:
    void message(const QString &, const QString &, Icon) override {}
    bool askYesNo(const QString &, const QString &, bool defaultYes, int) override
    {
        return defaultYes;
    }
};

} // namespace

Session &Session::current()
{
    static Session session;
    return session;
}

Prompter &Session::prompter()
{
    static SilentPrompter silent;
    return m_prompter ? *m_prompter : silent;
}

void Session::reset()
{
    Prompter *keep = m_prompter;
    auto hook = loginHook;
    *this = Session();
    m_prompter = keep;
    loginHook = hook;
}

} // namespace velmora
