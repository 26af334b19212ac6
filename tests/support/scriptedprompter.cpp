/*
 * Test double for Prompter that installs itself as the current session's prompter from
 * construction to destruction, logs each message and question in m_shown, and answers questions
 * from the queue that answer() fills.
 */
#include "tests/support/scriptedprompter.h"

#include "core/session.h"

namespace velmora::test {

ScriptedPrompter::ScriptedPrompter()
{
    Session::current().setPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    Session::current().setPrompter(nullptr);
}

void ScriptedPrompter::message(const QString &text, const QString &title, Icon icon)
{
    m_shown.append({text, title, icon, false, false, 0});
}

bool ScriptedPrompter::askYesNo(const QString &text, const QString &title, bool defaultYes,
                                int helpContext)
{
    m_shown.append({text, title, Icon::Question, true, defaultYes, helpContext});
    // The question is recorded before it is answered, so unexpected questions still appear in
    // shown().
    if (m_answers.isEmpty()) {
        ++m_unexpected;
        return defaultYes;
    }
    return m_answers.takeFirst();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

} // namespace velmora::test
