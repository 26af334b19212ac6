#pragma once

// An edit database that the session's data access uses, with a logged-on user whose rights the
// test chooses, and a prompter that answers the questions.

#include "core/dataaccess.h"
#include "core/session.h"
#include "editdb.h"
#include "tests/support/scriptedprompter.h"

namespace velmora::test {

class EditorSession : public EditDatabase
{
protected:
    void SetUp() override
    {
        EditDatabase::SetUp();
        Session &s = Session::current();
        s.reset();
        s.loginHook = nullptr;
        s.ConnectString = BuildConnectionString("1", m_path, "", "", "");
        s.LoggedOn = true;
        s.CurrentUserKey = 1;
        s.CurrentUserStatus = 1;
        s.rights.grantAll();
    }
    void TearDown() override
    {
        Session::current().reset();
        EditDatabase::TearDown();
    }

    QVariant scalar(const QString &sql)
    {
        const auto r = rows(sql);
        return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
    }

    ScriptedPrompter m_prompter;
};

} // namespace velmora::test
