#pragma once

#include "core/prompter.h"

#include <QList>
#include <QString>
#include <QVector>

namespace velmora::test {

// Stands in for the message boxes while it lives: records every message and question, and
// answers questions from a queue (an empty queue answers with the default button and counts
// the question as unexpected).
class ScriptedPrompter final : public Prompter
{
public:
    struct Shown
    {
        QString text;
        QString title;
        Icon icon;
        bool question;
        bool defaultYes;
        int helpContext;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter &) = delete;
    ScriptedPrompter &operator=(const ScriptedPrompter &) = delete;

    // The answers to the next questions, in order.
    void answer(bool yes) { m_answers.append(yes); }

    void message(const QString &text, const QString &title, Icon icon) override;
    bool askYesNo(const QString &text, const QString &title, bool defaultYes,
                  int helpContext) override;

    const QVector<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    int unexpectedQuestions() const { return m_unexpected; }
    void clear() { m_shown.clear(); }

private:
    QList<bool> m_answers;
    QVector<Shown> m_shown;
    int m_unexpected = 0;
};

} // namespace velmora::test
