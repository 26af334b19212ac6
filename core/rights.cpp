/*
 * Maps each Right to its field name in table `users` by its place in the enum, lists every right
 * once, and finds a right from a record kind plus an action.
 */
#include "core/rights.h"

namespace velmora {

QString rightName(Right right)
{
    // The order must follow the enum, because rightName indexes this table by the enum's integer
    // value.
    static const char *const names[kRightCount] = {
        "CompanyEdit",  "CompanyNew",       "CompanyShow",  "DocumentEdit", "DocumentNew",
        "DocumentShow", "DocumentShowOnly", "MaterialEdit", "MaterialNew",  "MaterialShow",
        "PersonEdit",   "PersonNew",        "PersonShow",   "ProjectEdit",  "ProjectNew",
        "ProjectShow",  "TaskEdit",         "TaskNew",      "TaskShow",     "TaskShowOnly",
        "AccountEdit",  "AccountNew",       "AccountShow",
    };
    return QString::fromLatin1(names[static_cast<int>(right)]);
}

const std::array<Right, kRightCount> &allRights()
{
    static const std::array<Right, kRightCount> all = [] {
        std::array<Right, kRightCount> a{};
        for (int i = 0; i < kRightCount; ++i)
            a[i] = static_cast<Right>(i);
        return a;
    }();
    return all;
}

// Compares kind + action with every name, ignoring case, so "task" and "edit" give TaskEdit. On no
// match *right keeps what it held.
bool rightForKind(const QString &kind, const QString &action, Right *right)
{
    const QString name = kind + action;
    for (Right r : allRights()) {
        if (rightName(r).compare(name, Qt::CaseInsensitive) == 0) {
            *right = r;
            return true;
        }
    }
    return false;
}

} // namespace velmora
