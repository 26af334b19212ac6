#pragma once

#include <QString>

#include <array>

namespace velmora {

// The 23 access rights, named after their fields in table `users`.
enum class Right {
    CompanyEdit,
    CompanyNew,
    CompanyShow,
    DocumentEdit,
    DocumentNew,
    DocumentShow,
    DocumentShowOnly,
    MaterialEdit,
    MaterialNew,
    MaterialShow,
    PersonEdit,
    PersonNew,
    PersonShow,
    ProjectEdit,
    ProjectNew,
    ProjectShow,
    TaskEdit,
    TaskNew,
    TaskShow,
    TaskShowOnly,
    AccountEdit,
    AccountNew,
    AccountShow,
};
constexpr int kRightCount = 23;

// The field name of a right in `users`, e.g. "TaskEdit".
QString rightName(Right right);
const std::array<Right, kRightCount> &allRights();

// One flag per right, 1 = granted; all cleared until a login loads them.
class Rights
{
public:
    bool has(Right r) const { return m_flags[static_cast<int>(r)] == 1; }
    int flag(Right r) const { return m_flags[static_cast<int>(r)]; }
    void set(Right r, int value) { m_flags[static_cast<int>(r)] = value == 1 ? 1 : 0; }
    void grantAll() { m_flags.fill(1); }
    void clear() { m_flags.fill(0); }

private:
    std::array<int, kRightCount> m_flags{};
};

// The kinds of record whose rights come in Show/New/Edit triples ("Project", "Task", "Person",
// "Company", "Material", "Account", "Document"); false for other names.
bool rightForKind(const QString &kind, const QString &action, Right *right);

} // namespace velmora
