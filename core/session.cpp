/*
 * Holds the program-wide Session and a per-thread pointer that ActingScope sets and restores, so
 * current() returns this thread's acting session or else the program's.
 */
#include "core/session.h"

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

thread_local Session *t_acting = nullptr;

} // namespace

// Created on first use and kept until the program ends.
Session &Session::program()
{
    static Session session;
    return session;
}

Session &Session::current()
{
    return t_acting ? *t_acting : program();
}

// Keeping the previous pointer lets scopes nest: ending an inner scope restores the outer one's
// session.
Session::ActingScope::ActingScope(Session &session)
    : m_previous(t_acting)
{
    t_acting = &session;
}

Session::ActingScope::~ActingScope()
{
    t_acting = m_previous;
}

Prompter &Session::prompter()
{
    static SilentPrompter silent;
    return m_prompter ? *m_prompter : silent;
}

const QHash<QString, QVariant> *Session::ownInsert(const QString &table, long key) const
{
    // The table is trimmed and lower-cased, so " Orders" finds the entry for "orders".
    const auto t = m_ownInserts.constFind(table.trimmed().toLower());
    if (t == m_ownInserts.cend()) return nullptr;
    const auto row = t->constFind(key);
    return row == t->cend() ? nullptr : &*row;
}

// Everything returns to its defaults except the prompter and the login hook, which survive the
// reset.
void Session::reset()
{
    Prompter *keep = m_prompter;
    auto hook = loginHook;
    *this = Session();
    m_prompter = keep;
    loginHook = hook;
}

} // namespace velmora
