/*
 * Fills a new SQLite database with repeatable sample data for the benchmarks and the demo.
 * generateDatabase writes into a ".part" file within one transaction and renames it to the
 * requested path only when everything succeeded. A Generator draws every value from one seeded
 * random stream in a fixed order, so the same options give the same rows. Its steps run in
 * sequence, and later steps read the plans earlier ones left: persons before companies, users
 * before the calendar, projects before tasks, and tasks before jobs, materials and money. Insert
 * wraps one prepared statement fed with lists of Value, and any SQLite error is thrown as
 * GenerationError and turned into a failed Result.
 */
#include "bench/databasegenerator.h"

#include "bench/samplenames.h"
#include "bench/seededrandom.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace velmora {
namespace {

// Used as today when the options give none. All dates here are day serials whose fraction is the
// time of day.
constexpr double kFixedToday = 45658; // 1 January 2025
// One hour and one minute as fractions of a day: 8 * kHour added to a day serial means 08:00 on
// that day.
constexpr double kHour = 1.0 / 24;
constexpr double kMinute = 1.0 / 1440;

// Uses the generator's own translation context, unlike the benchmarks.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::DatabaseGenerator", text);
}

// Carries a SQLite message out of any depth of the generator. generateDatabase catches only this
// type.
struct GenerationError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Runs one or more statements separated by semicolons. On error it takes the message that
// sqlite3_exec allocated, falling back to the connection's message, frees it, and throws.
void exec(sqlite3 *db, const std::string &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw GenerationError(text);
    }
}

// A value of one column. Rows are written as braced lists of values, whose elements C++ evaluates
// from left to right: the random numbers are drawn in the same order by every compiler.
class Value
{
public:
    // A null column value; this is also the default kind of a Value.
    Value(std::nullptr_t) {}
    // The separate int, long and long long constructors give each integer argument an exact match.
    // With only one of them, an int would convert equally well to the integer type or to double
    // and the call would be ambiguous; std::int64_t is long on some platforms and long long on
    // others.
    Value(int v)
        : m_kind(Kind::Integer)
        , m_integer(v)
    {}
    Value(long v)
        : m_kind(Kind::Integer)
        , m_integer(v)
    {}
    Value(long long v)
        : m_kind(Kind::Integer)
        , m_integer(v)
    {}
    Value(double v)
        : m_kind(Kind::Real)
        , m_real(v)
    {}
    Value(const char *v)
        : m_kind(Kind::Text)
        , m_text(v)
    {}
    Value(std::string v)
        : m_kind(Kind::Text)
        , m_text(std::move(v))
    {}

    // Columns count from 1, as SQLite numbers them. Text is bound SQLITE_STATIC and points into
    // this Value's string, so the Value must outlive the step. In Insert::row the initializer list
    // lives until the call returns.
    void bind(sqlite3_stmt *stmt, int column) const
    {
        switch (m_kind) {
        case Kind::Null:
            sqlite3_bind_null(stmt, column);
            break;
        case Kind::Integer:
            sqlite3_bind_int64(stmt, column, m_integer);
            break;
        case Kind::Real:
            sqlite3_bind_double(stmt, column, m_real);
            break;
        case Kind::Text:
            sqlite3_bind_text(stmt, column, m_text.data(), static_cast<int>(m_text.size()),
                              SQLITE_STATIC);
            break;
        }
    }

private:
    enum class Kind { Null, Integer, Real, Text };
    Kind m_kind = Kind::Null;
    sqlite3_int64 m_integer = 0;
    double m_real = 0;
    std::string m_text;
};

// One prepared INSERT, run once per row with its values in column order.
class Insert
{
public:
    // Prepared once with SQLITE_PREPARE_PERSISTENT, because the statement is reused for every row
    // of its table. A failure throws from the constructor.
    Insert(sqlite3 *db, const std::string &sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) !=
            SQLITE_OK)
            fail();
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    // Copies are deleted because each Insert finalizes the statement it owns.
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    // Binds the values to parameters 1 to n in order, so the list must follow the column order
    // given to insertSql. The statement is reset and its bindings cleared before the result is
    // checked. This keeps it reusable, and a row with fewer values leaves the remaining columns
    // null instead of keeping the previous row's.
    void row(std::initializer_list<Value> values)
    {
        int column = 0;
        for (const Value &v : values)
            v.bind(m_stmt, ++column);
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        if (rc != SQLITE_DONE) fail();
        ++m_rows;
    }
    std::int64_t rows() const { return m_rows; }
    // This is the connection's last rowid, not this statement's. Read it right after this Insert's
    // row, before any other insert runs.
    std::int64_t lastKey() const { return sqlite3_last_insert_rowid(m_db); }

private:
    [[noreturn]] void fail() { throw GenerationError(sqlite3_errmsg(m_db)); }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::int64_t m_rows = 0;
};

// Makes one placeholder per column, counting commas: "A, B, C" gives "INSERT INTO T (A, B, C)
// VALUES (?,?,?)".
std::string insertSql(const char *table, const char *columns)
{
    std::string sql = std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (";
    const int count =
        static_cast<int>(std::count(columns, columns + std::strlen(columns), ',')) + 1;
    for (int i = 0; i < count; ++i)
        sql += i ? ",?" : "?";
    return sql + ")";
}

// Rounds to cents: 12.344 gives 12.34 and 12.346 gives 12.35.
double round2(double value)
{
    return std::round(value * 100) / 100;
}

std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Each digit draws once from the stream, so the length of the text changes every later draw.
std::string digits(SeededRandom &rng, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + rng.below(10));
    return text;
}

// Zero-pads to the width: padded(42, 6) gives "000042". Longer numbers are not cut.
std::string padded(std::int64_t number, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(number));
    return buffer;
}

// Row counts for the main tables. users counts only the generated users, not user 1.
struct Plan
{
    std::int64_t companies, persons, projects, tasks, materials, accounts, documents, events, users;
};

// The demo has fixed small counts and no generated users. Otherwise each base grows tenfold per
// scale step from scale 1, with a floor. For tasks, scale 1 gives 1000, scale 3 gives 100000 and
// scale 0 gives 100. For accounts at scale 0, llround(0.5) is 1, which the floor lifts to 2.
Plan planFor(const GeneratorOptions &options)
{
    if (options.demo) return {12, 30, 8, 48, 12, 3, 20, 16, 0};
    const double f = std::pow(10.0, options.scale - 1);
    auto n = [f](double base, std::int64_t least) {
        return std::max(least, static_cast<std::int64_t>(std::llround(base * f)));
    };
    return {n(40, 3), n(100, 10), n(50, 3),  n(1000, 10), n(50, 3),
            n(5, 2),  n(200, 5),  n(100, 5), n(5, 1)};
}

// Planned once so that companies, persons, users, jobs and documents all see the same names,
// companies and rates without reading the database back.
struct PersonPlan
{
    std::string first, middle, last;
    std::int64_t company = 0;
    double rate = 0;
    // The middle initial appears only when present: "Ann B. Lee" or "Ann Lee".
    std::string fullName() const
    {
        return first + (middle.empty() ? "" : " " + middle) + " " + last;
    }
};

// fullName holds the colon-joined path of names from the root project down, and depth is 0 for a
// root. Subprojects inherit the root's client.
struct ProjectPlan
{
    std::int64_t parent = 0;
    int depth = 0;
    std::string fullName;
    double start = 0, end = 0;
    std::int64_t client = 0;
};

struct TaskPlan
{
    std::int64_t project = 0;
    double start = 0, end = 0, progress = 0;
};

class Generator
{
public:
    // The demo with seed 1 uses its own fixed seed; any other seed is used as given. A given today
    // is floored to a whole day.
    Generator(sqlite3 *db, const GeneratorOptions &options)
        : m_db(db)
        , m_options(options)
        , m_plan(planFor(options))
        , m_rng(options.demo && options.seed == 1 ? 20240601 : options.seed)
        , m_today(options.today > 0 ? std::floor(options.today) : kFixedToday)
    {}

    // The order matters. Classifications must exist before any row picks a category; planPersons
    // must run before companies (contacts) and persons (company names); users before calendar
    // (m_userPersons); tasks before the steps that key on tasks; and materials before materialUse,
    // which finishes the shared material action insert.
    GeneratorCounts run()
    {
        setAside("index");
        setAside("trigger");
        classifications();
        planPersons();
        companies();
        persons();
        users();
        projects();
        tasks();
        taskDetails();
        materials();
        materialUse();
        money();
        documents();
        calendar();
        if (m_options.demo) demoDay();
        // Indexes and triggers come back before the two updates below, which rely on the triggers
        // to fill the totals.
        restore();
        // The stored totals, computed by the schema's own triggers.
        exec(m_db, "UPDATE Task SET EstimateCost = EstimateCost");
        exec(m_db, "UPDATE Material SET OnHand = OnHand");
        return m_counts;
    }

private:
    // Indexes and triggers are dropped while the rows go in and made again from their stored
    // definitions afterwards: building an index once is far cheaper than growing it row by row.
    void setAside(const char *type)
    {
        // Rows with a NULL sql are skipped, since SQLite's automatic indexes have no stored
        // definition and cannot be dropped. Ordering by rowid lets restore recreate objects in
        // their original order.
        sqlite3_stmt *stmt = nullptr;
        const std::string sql = std::string("SELECT name, sql FROM sqlite_master WHERE type = '") +
                                type + "' AND sql IS NOT NULL ORDER BY rowid";
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw GenerationError(sqlite3_errmsg(m_db));
        std::vector<std::string> names;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            m_setAside.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        }
        // The drops run only after the read of sqlite_master is finalized, so the schema never
        // changes under an open statement.
        sqlite3_finalize(stmt);
        for (const std::string &name : names)
            exec(m_db, std::string("DROP ") + type + " \"" + name + "\"");
    }

    void restore()
    {
        for (const std::string &sql : m_setAside)
            exec(m_db, sql);
    }

    // A user key from 1 to users + 1, that is, user 1 or one of the keys 2 to users + 1 written by
    // users().
    std::int64_t stamp() { return 1 + m_rng.below(m_plan.users + 1); }
    // A moment within the 30 days up to today: a whole number of days back, then a fraction of a
    // day more.
    double timeStamp()
    {
        const double days = static_cast<double>(m_rng.below(30));
        return m_today - days - m_rng.unit();
    }

    std::string street()
    {
        const std::string number = std::to_string(m_rng.between(1, 240));
        return number + " " + m_rng.pick(samples::streets);
    }

    // Returns 0 when the stem has no groups, or one time in ten. The short-circuit means an empty
    // list draws nothing, which keeps later draws unchanged.
    std::int64_t category(const char *stem)
    {
        const auto &keys = m_categories[stem];
        return keys.empty() || m_rng.chance(0.1) ? 0 : m_rng.pick(keys);
    }
    std::int64_t type(const char *stem)
    {
        const auto &keys = m_types[stem];
        return keys.empty() || m_rng.chance(0.1) ? 0 : m_rng.pick(keys);
    }

    // Persons are keyed from 2, and staff come first, so staff keys run from 2 to m_staff + 1.
    std::int64_t staffKey() { return 2 + m_rng.below(m_staff); }
    // Contact keys run from m_staff + 2 to persons + 1. When everyone is staff, a staff key is
    // returned instead.
    std::int64_t contactKey()
    {
        return m_plan.persons > m_staff ? 2 + m_staff + m_rng.below(m_plan.persons - m_staff)
                                        : staffKey();
    }
    // Any company but 1, the own firm. Company 1 is returned only when it is the only company.
    std::int64_t otherCompany()
    {
        return m_plan.companies > 1 ? 2 + m_rng.below(m_plan.companies - 1) : 1;
    }
    // Key 2 is the first planned person.
    const PersonPlan &person(std::int64_t key)
    {
        return m_persons[static_cast<std::size_t>(key - 2)];
    }

    // For each stem, writes the group table with each top category followed by its children, which
    // point at the parent's new rowid. It then writes the type table and keeps every new key for
    // category() and type().
    void classifications()
    {
        for (const samples::KindClassification &kind : samples::classifications) {
            const std::string stem = kind.stem;
            const char *columns = "GroupName, Parent, code, Ierarch, TimeRecord, UserRecord";
            Insert groups(m_db, insertSql((stem + "Group").c_str(), columns));
            for (const samples::Classification &c : kind.categories) {
                groups.row({c.name, 0, 1, "", timeStamp(), stamp()});
                const std::int64_t parent = groups.lastKey();
                m_categories[stem].push_back(parent);
                for (const char *child : c.children) {
                    groups.row({child, parent, 1, "", timeStamp(), stamp()});
                    m_categories[stem].push_back(groups.lastKey());
                }
            }
            Insert types(m_db, insertSql((stem + "Type").c_str(), columns));
            for (const char *name : kind.types) {
                types.row({name, 0, 1, "", timeStamp(), stamp()});
                m_types[stem].push_back(types.lastKey());
            }
            m_counts.total += groups.rows() + types.rows();
        }
    }

    // Staff (of our own firm, company 1) come first, then the contacts of the other companies.
    void planPersons()
    {
        // A fifth of the persons, at least 3 and at most all of them: 100 persons give 20 staff,
        // 10 persons give 3.
        m_staff = std::max<std::int64_t>(3, m_plan.persons / 5);
        m_staff = std::min(m_staff, m_plan.persons);
        m_persons.resize(static_cast<std::size_t>(m_plan.persons));
        for (std::int64_t i = 0; i < m_plan.persons; ++i) {
            PersonPlan &p = m_persons[static_cast<std::size_t>(i)];
            p.first = m_rng.pick(samples::firstNames);
            p.last = m_rng.pick(samples::lastNames);
            if (m_rng.chance(0.15))
                p.middle = std::string(1, static_cast<char>('A' + m_rng.below(26))) + ".";
            if (i < m_staff) {
                p.company = 1;
                // Hourly rates from 25 to 95 in steps of 5. Contacts keep rate 0.
                p.rate = 25 + 5 * static_cast<double>(m_rng.below(15));
            } else {
                p.company = otherCompany();
            }
        }
    }

    void companies()
    {
        Insert insert(
            m_db,
            insertSql("Company",
                      "PKey, CompanyName, Fullname, Parent, Contact, AltContact, ContactKey, "
                      "AltContactKey, Phone1, Phone2, Fax, Email, Webpage, BillingAddress1, "
                      "BillingCity, BillingState, BillingPostalCode, BillingCountry, "
                      "ShippAddress1, ShippCity, ShippState, ShippPostalCode, ShippCountry, "
                      "AccountNumber, Bank, CreditLimit, PaymentTerm, ResaleNumber, InActive, "
                      "Categories, cType, UserRecord"));
        // The first two people of each company are its contacts.
        std::vector<std::int64_t> contact(static_cast<std::size_t>(m_plan.companies + 1), 0);
        std::vector<std::int64_t> altContact(contact.size(), 0);
        // Persons are walked in key order, so each company's first two people become its contact
        // and alternate contact. Company numbers index the vectors directly, and companies with
        // nobody keep 0.
        for (std::int64_t i = 0; i < m_plan.persons; ++i) {
            const auto c = static_cast<std::size_t>(m_persons[static_cast<std::size_t>(i)].company);
            if (!contact[c])
                contact[c] = i + 2;
            else if (!altContact[c])
                altContact[c] = i + 2;
        }
        std::vector<std::int64_t> topLevel;
        m_companyNames.assign(static_cast<std::size_t>(m_plan.companies + 1), std::string());
        for (std::int64_t k = 1; k <= m_plan.companies; ++k) {
            const std::string word = m_rng.pick(samples::companyWords);
            // Company 1, the own firm, is always a construction company.
            const std::string trade = k == 1 ? "Construction" : m_rng.pick(samples::companyTrades);
            std::string name = word + " " + trade + " " + m_rng.pick(samples::companySuffixes);
            std::int64_t parent = 0;
            std::string fullName = name;
            // From the fourth company on, one in ten becomes a child of an earlier top-level
            // company, and its full name is prefixed with the parent's and a colon. Company 1 and
            // child companies never enter topLevel, so these trees are only one level deep.
            if (k > 3 && !topLevel.empty() && m_rng.chance(0.1)) {
                parent = m_rng.pick(topLevel);
                fullName = m_companyNames[static_cast<std::size_t>(parent)] + ":" + name;
            } else if (k > 1) {
                topLevel.push_back(k);
            }
            m_companyNames[static_cast<std::size_t>(k)] = fullName;
            const samples::Place &place = m_rng.pick(samples::places);
            const std::string street = this->street();
            // The billing and shipping addresses below are identical, and both share this street.
            const std::string domain = lower(word) + ".example";
            const std::int64_t c = contact[static_cast<std::size_t>(k)];
            const std::int64_t a = altContact[static_cast<std::size_t>(k)];
            insert.row(
                {k,
                 name,
                 fullName,
                 parent,
                 c ? person(c).fullName() : std::string(),
                 a ? person(a).fullName() : std::string(),
                 c,
                 a,
                 phone(),
                 phone(),
                 phone(),
                 "info@" + domain,
                 "www." + domain,
                 street,
                 place.city,
                 place.state,
                 place.postalCode,
                 place.country,
                 street,
                 place.city,
                 place.state,
                 place.postalCode,
                 place.country,
                 digits(m_rng, 10),
                 m_rng.pick(samples::banks),
                 m_rng.chance(0.5) ? 1000.0 * static_cast<double>(m_rng.between(5, 50)) : 0.0,
                 m_rng.chance(0.5) ? "30 days net" : "14 days net",
                 "RS-" + digits(m_rng, 6),
                 m_rng.chance(0.05) ? 1 : 0,
                 category("Company"),
                 type("Company"),
                 stamp()});
        }
        m_counts.companies = insert.rows();
        m_counts.total += insert.rows();
    }

    std::string phone() { return "555-" + digits(m_rng, 4); }

    // Keys i + 2 follow the order of planPersons, so staffKey and contactKey ranges match the rows
    // written here.
    void persons()
    {
        Insert insert(m_db,
                      insertSql("Person",
                                "PKey, Title, FirstName, MiddleName, LastName, Fullname, JobTitle, "
                                "Department, CompanyKey, Company, Street, City, State, PostalCode, "
                                "Country, Phone, MobilePhone, EmailAddress, Birthday, HourlyRate, "
                                "Categories, cType, UserRecord, TimeRecord"));
        for (std::int64_t i = 0; i < m_plan.persons; ++i) {
            const PersonPlan &p = m_persons[static_cast<std::size_t>(i)];
            const bool staff = i < m_staff;
            const samples::Place &place = m_rng.pick(samples::places);
            const std::string company = m_companyNames[static_cast<std::size_t>(p.company)];
            // m_companyNames holds full names, so for a child company the domain comes from the
            // first word of the parent's name.
            const std::string domain = lower(company.substr(0, company.find(' '))) + ".example";
            insert.row(
                {i + 2,
                 m_rng.chance(0.3) ? m_rng.pick(samples::titles) : "",
                 p.first,
                 p.middle,
                 p.last,
                 p.fullName(),
                 staff ? m_rng.pick(samples::staffJobTitles) : m_rng.pick(samples::jobTitles),
                 staff ? m_rng.pick(samples::departments) : "",
                 p.company,
                 company,
                 street(),
                 place.city,
                 place.state,
                 place.postalCode,
                 place.country,
                 phone(),
                 "555-1" + digits(m_rng, 3),
                 lower(p.first + "." + p.last) + "@" + domain,
                 m_today - static_cast<double>(m_rng.between(20 * 365, 65 * 365)),
                 p.rate,
                 category("Person"),
                 type("Person"),
                 stamp(),
                 timeStamp()});
        }
        m_counts.persons = insert.rows();
        m_counts.total += insert.rows();
    }

    // Each generated user is a staff person, cycling through the staff when users outnumber them.
    // m_userPersons maps user key minus 1 to a person key; user 1 maps to 1.
    void users()
    {
        Insert insert(m_db,
                      insertSql("users",
                                "PKey, UserName, UPassword, PersonKey, Status, ProjectShow, "
                                "ProjectEdit, ProjectNew, TaskShow, TaskEdit, TaskNew, "
                                "CompanyShow, CompanyEdit, CompanyNew, PersonShow, PersonEdit, "
                                "PersonNew, MaterialShow, MaterialEdit, MaterialNew, "
                                "AccountShow, AccountEdit, AccountNew, DocumentShow, "
                                "DocumentEdit, DocumentNew, Categories, cType, UserRecord"));
        std::set<std::string> taken = {"admin"};
        m_userPersons = {1};
        for (std::int64_t u = 0; u < m_plan.users; ++u) {
            const std::int64_t key = 2 + u % m_staff;
            const PersonPlan &p = person(key);
            std::string name = lower(p.first + "." + p.last);
            // Duplicate login names get a number: a second "ann.lee" becomes "ann.lee2", a third
            // "ann.lee3".
            for (int n = 2; taken.count(name); ++n)
                name = lower(p.first + "." + p.last) + std::to_string(n);
            taken.insert(name);
            m_userPersons.push_back(key);
            // Every Show right is 1. Each Edit and New right is 1 in about 85 of 100 draws.
            auto right = [this] { return m_rng.chance(0.85) ? 1 : 0; };
            insert.row({u + 2,         name,    "",
                        key,           1,       1,
                        right(),       right(), 1,
                        right(),       right(), 1,
                        right(),       right(), 1,
                        right(),       right(), 1,
                        right(),       right(), 1,
                        right(),       right(), 1,
                        right(),       right(), category("Users"),
                        type("Users"), 1});
        }
        m_counts.users = insert.rows();
        m_counts.total += insert.rows();
    }

    // Builds project trees until the planned count is reached, then writes them in vector order.
    // PKey is the index plus 1, which is what parent keys refer to.
    void projects()
    {
        m_projects.reserve(static_cast<std::size_t>(m_plan.projects));
        while (static_cast<std::int64_t>(m_projects.size()) < m_plan.projects) {
            ProjectPlan top;
            top.fullName = m_rng.pick(samples::projectSubjects);
            top.fullName += std::string(" ") + m_rng.pick(samples::projectPlaces);
            top.start = m_today + static_cast<double>(m_rng.between(-400, 90));
            top.end = top.start + static_cast<double>(m_rng.between(60, 365));
            top.client = otherCompany();
            m_projects.push_back(top);
            // No tree takes more than a third of the projects (or four), so there are several.
            const std::int64_t treeSize = std::max<std::int64_t>(4, (m_plan.projects + 2) / 3);
            // The tree may reach treeSize projects counted from its root: with 30 projects,
            // treeSize is (30 + 2) / 3 = 10.
            m_treeEnd = std::min<std::int64_t>(
                m_plan.projects, static_cast<std::int64_t>(m_projects.size()) - 1 + treeSize);
            addSubprojects(static_cast<std::int64_t>(m_projects.size()));
        }
        Insert insert(m_db,
                      insertSql("Project",
                                "PKey, ProjectName, PrFullname, Parent, StartDate, DeliveryDate, "
                                "EstimateCost, Percent, Client, Manager, Status, Priority, "
                                "Department, Categories, cType, UserRecord, TimeRecord"));
        for (std::size_t i = 0; i < m_projects.size(); ++i) {
            const ProjectPlan &p = m_projects[i];
            // The elapsed share of the project, clamped to 0..1: a project halfway through gives
            // 0.5.
            const double progress = std::clamp((m_today - p.start) / (p.end - p.start), 0.0, 1.0);
            // ProjectName is the last segment after the final colon. For a root, rfind finds none,
            // npos + 1 wraps to 0, and the whole name is used.
            insert.row({static_cast<std::int64_t>(i + 1),
                        p.fullName.substr(p.fullName.rfind(':') + 1), p.fullName, p.parent, p.start,
                        p.end, 100.0 * static_cast<double>(m_rng.between(50, 5000)),
                        5 * static_cast<int>(std::lround(progress * 20)), p.client, staffKey(),
                        status(progress), 1 + m_rng.below(4), m_rng.pick(samples::departments),
                        category("Project"), type("Project"), stamp(), timeStamp()});
        }
        m_counts.projects = insert.rows();
        m_counts.total += insert.rows();
    }

    // A tree several levels deep: up to three subprojects, two below those, one below those.
    void addSubprojects(std::int64_t parentKey)
    {
        const ProjectPlan parent = m_projects[static_cast<std::size_t>(parentKey - 1)];
        if (parent.depth >= 3) return;
        const std::int64_t children = m_rng.below(4 - parent.depth);
        for (std::int64_t c = 0; c < children; ++c) {
            if (static_cast<std::int64_t>(m_projects.size()) >= m_treeEnd) return;
            ProjectPlan p;
            p.parent = parentKey;
            p.depth = parent.depth + 1;
            p.fullName = parent.fullName + ":" + m_rng.pick(samples::subprojectNames);
            const double span = parent.end - parent.start;
            // A child starts within the first half of its parent's span. It lasts 20% to 60% of
            // that span, at least 7 days, and is clipped at the parent's end.
            p.start = parent.start + std::floor(m_rng.unit() * span / 2);
            p.end = std::min(parent.end,
                             p.start + std::max(7.0, std::floor(span * m_rng.uniform(0.2, 0.6))));
            p.client = parent.client;
            m_projects.push_back(p);
            addSubprojects(static_cast<std::int64_t>(m_projects.size()));
        }
    }

    // 1 not started, 2 running, 4 done. The first chance draw happens on every call, so it always
    // consumes one random number.
    int status(double progress)
    {
        if (m_rng.chance(0.05)) return m_rng.chance(0.5) ? 3 : 5; // on hold, cancelled
        return progress >= 1 ? 4 : progress > 0 ? 2 : 1;
    }

    // Each project gets a weight from 0.3 to 1.3, and tasks are shared by the floor of each
    // weight's share. The remainder goes round-robin from project 0: floors of 3, 3 and 2 for 10
    // tasks give the first two projects one more each.
    void tasks()
    {
        // Tasks spread over the projects by random weights, each project's tasks in one run.
        std::vector<double> weights(m_projects.size());
        double sum = 0;
        for (double &w : weights)
            sum += (w = 0.3 + m_rng.unit());
        std::vector<std::int64_t> counts(m_projects.size());
        std::int64_t assigned = 0;
        for (std::size_t i = 0; i < weights.size(); ++i)
            assigned += (counts[i] = static_cast<std::int64_t>(
                             std::floor(weights[i] / sum * static_cast<double>(m_plan.tasks))));
        for (std::size_t i = 0; assigned < m_plan.tasks; i = (i + 1) % counts.size(), ++assigned)
            ++counts[i];

        Insert insert(m_db, insertSql("Task",
                                      "PKey, TskName, Project, StartDate, DeliveryDate, Duration, "
                                      "PercentComplete, Manager, Status, Priority, Department, "
                                      "Categories, cType, UserRecord, TimeRecord"));
        Insert links(m_db, insertSql("Predecessor",
                                     "TaskKey, PredTask, PredType, Lag, UserRecord, TimeRecord"));
        m_tasks.reserve(static_cast<std::size_t>(m_plan.tasks));
        for (std::size_t p = 0; p < m_projects.size(); ++p) {
            const ProjectPlan &project = m_projects[p];
            for (std::int64_t j = 0; j < counts[p]; ++j) {
                TaskPlan t;
                t.project = static_cast<std::int64_t>(p + 1);
                // Tasks start on a whole day within the project, at least day 0, at 08:00, and run
                // for 1 to 15 days.
                const double span = std::max(1.0, project.end - project.start - 1);
                t.start = project.start + std::floor(m_rng.unit() * span) + 8 * kHour;
                t.end = t.start + static_cast<double>(m_rng.between(1, 15));
                t.progress = std::clamp((m_today - t.start) / (t.end - t.start), 0.0, 1.0);
                m_tasks.push_back(t);
                // Task keys are positions in m_tasks, so each project's tasks have consecutive
                // keys.
                const std::int64_t key = static_cast<std::int64_t>(m_tasks.size());
                std::string name = m_rng.pick(samples::taskVerbs);
                name += std::string(" ") + m_rng.pick(samples::taskObjects);
                insert.row({key, name, t.project, t.start, t.end, std::llround(t.end - t.start),
                            std::lround(t.progress * 100), staffKey(), status(t.progress),
                            1 + m_rng.below(4), m_rng.pick(samples::departments), category("Task"),
                            type("Task"), stamp(), timeStamp()});
                // Links to one of the few tasks before it in the same project: no cycles.
                if (j > 0 && m_rng.chance(0.6)) {
                    // The predecessor is one of the up to three tasks just before this one, never
                    // before the project's first task. For j = 1 it is always key - 1.
                    const std::int64_t pred = key - 1 - m_rng.below(std::min<std::int64_t>(j, 3));
                    const double r = m_rng.unit();
                    // Link types 1 to 4 with shares of 60, 20, 10 and 10 in 100.
                    const int linkType = r < 0.6 ? 1 : r < 0.8 ? 2 : r < 0.9 ? 3 : 4;
                    static const std::vector<const char *> lags = {"0d", "0d", "0d", "1d",
                                                                   "2d", "4h", "30m"};
                    links.row({key, pred, linkType, m_rng.pick(lags), stamp(), timeStamp()});
                }
            }
        }
        m_counts.tasks = insert.rows();
        m_counts.predecessors = links.rows();
        m_counts.total += insert.rows() + links.rows();
    }

    // Staff estimates for every task, and what was worked on tasks that have started.
    void taskDetails()
    {
        Insert insert(m_db, insertSql("PersonJob",
                                      "TaskKey, PersonKey, DateFrom, DateTo, EstJobHours, EstRate, "
                                      "JobHours, ActRate, UserRecord, TimeRecord"));
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            const TaskPlan &t = m_tasks[i];
            const std::int64_t key = static_cast<std::int64_t>(i + 1);
            const std::int64_t first = staffKey();
            std::int64_t second = m_rng.chance(0.5) ? staffKey() : 0;
            // If the second draw repeats the first person, the second is dropped.
            if (second == first) second = 0;
            for (std::int64_t who : {first, second}) {
                if (!who) continue;
                const double rate = person(who).rate;
                const double hours = static_cast<double>(m_rng.between(4, 40));
                insert.row({key, who, t.start, t.end, hours, rate, 0.0, 0.0, stamp(), timeStamp()});
                if (t.progress > 0) {
                    const double worked =
                        std::max(1.0, std::round(hours * m_rng.uniform(0.6, 1.3) * t.progress));
                    insert.row({key, who, t.start, std::min(t.end, m_today), 0.0, 0.0, worked,
                                m_rng.chance(0.1) ? rate + 5 : rate, stamp(), timeStamp()});
                }
            }
        }
        m_counts.jobs = insert.rows();
        m_counts.total += insert.rows();
    }

    // The material action insert is kept as a member, because materialUse appends task use through
    // the same statement and releases it afterwards.
    void materials()
    {
        Insert insert(m_db,
                      insertSql("Material",
                                "PKey, MaterialName, MaterialID, MaterialLabel, BarCode, MUnit, "
                                "Cost, SalesPrice, Vendor, Categories, cType, UserRecord, "
                                "TimeRecord"));
        m_materialActions = std::make_unique<Insert>(
            m_db, insertSql("MaterialAction",
                            "MaterialKey, TaskKey, Company, DateAct, EstQuantity, EstPrice, "
                            "Quantity, Price, UserRecord, TimeRecord"));
        const auto pool = static_cast<std::int64_t>(samples::materials.size());
        for (std::int64_t k = 1; k <= m_plan.materials; ++k) {
            // Names cycle through the sample pool, and later rounds add a grade: with a pool of
            // 12, key 13 is the first material "grade 2".
            const samples::MaterialSample &s =
                samples::materials[static_cast<std::size_t>((k - 1) % pool)];
            std::string name = s.name;
            if (k > pool) name += ", grade " + std::to_string((k - 1) / pool + 1);
            const double cost = round2(s.cost * m_rng.uniform(0.85, 1.15));
            m_materialCost.push_back(cost);
            const std::int64_t vendor = otherCompany();
            // The sales price is cost plus 35%, rounded to cents.
            insert.row({k, name, "MAT-" + padded(k, 6), s.name, "40" + digits(m_rng, 11), s.unit,
                        cost, round2(cost * 1.35), vendor, category("Material"), type("Material"),
                        stamp(), timeStamp()});
            // Receipts from the vendor, and one more planned.
            for (std::int64_t r = m_rng.between(2, 4); r > 0; --r)
                m_materialActions->row(
                    {k, 0, vendor, m_today - static_cast<double>(m_rng.between(30, 400)), 0.0, 0.0,
                     10.0 * static_cast<double>(m_rng.between(5, 50)), cost, stamp(), timeStamp()});
            // One planned receipt 3 to 60 days ahead, with an estimated quantity and no actual
            // one.
            m_materialActions->row({k, 0, vendor,
                                    m_today + static_cast<double>(m_rng.between(3, 60)),
                                    10.0 * static_cast<double>(m_rng.between(10, 30)), cost, 0.0,
                                    0.0, stamp(), timeStamp()});
        }
        m_counts.materials = insert.rows();
        m_counts.total += insert.rows();
    }

    // Use in tasks is stored negative (receipts positive), so stock is the plain sum.
    void materialUse()
    {
        // About four tasks in ten use one or two materials, dated on the task's start day. A
        // planned use is always written, and an actual use follows once the task has started.
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            if (!m_rng.chance(0.4)) continue;
            const TaskPlan &t = m_tasks[i];
            for (std::int64_t n = 1 + (m_rng.chance(0.5) ? 1 : 0); n > 0; --n) {
                const std::int64_t material = 1 + m_rng.below(m_plan.materials);
                const double cost = m_materialCost[static_cast<std::size_t>(material - 1)];
                const double planned = static_cast<double>(m_rng.between(2, 40));
                m_materialActions->row({material, static_cast<std::int64_t>(i + 1), 0,
                                        std::floor(t.start), -planned, cost, 0.0, 0.0, stamp(),
                                        timeStamp()});
                if (t.progress > 0)
                    m_materialActions->row(
                        {material, static_cast<std::int64_t>(i + 1), 0, std::floor(t.start), 0.0,
                         0.0,
                         -std::max(1.0, std::round(planned * m_rng.uniform(0.6, 1.1) * t.progress)),
                         cost, stamp(), timeStamp()});
            }
        }
        m_counts.materialActions = m_materialActions->rows();
        m_counts.total += m_materialActions->rows();
        m_materialActions.reset();
    }

    // Other currencies count as 1.0.
    static double rateOf(const std::string &currency)
    {
        return currency == "eur" ? 1.08 : currency == "cad" ? 0.74 : 1.0;
    }

    void money()
    {
        Insert accounts(m_db, insertSql("MonAccount",
                                        "PKey, AccountName, CurrencyName, AccountNumber, Swift, "
                                        "BankName, BankAddress, BankCity, BankState, BankCountry, "
                                        "BankPostalCode, BankPhone, CompanyKey, Categories, cType, "
                                        "UserRecord, TimeRecord"));
        static const std::vector<const char *> kinds = {"Project account", "Payroll account",
                                                        "Savings account", "Card account"};
        static const std::vector<const char *> countries = {"US", "DE", "FR", "CA", "GB", "NL"};
        std::vector<std::string> currency;
        for (std::int64_t k = 1; k <= m_plan.accounts; ++k) {
            // Account 1 is always the usd operating account.
            const std::string cur = k == 1 ? "usd" : m_rng.pick(samples::currencies);
            currency.push_back(cur);
            std::string swift;
            for (int i = 0; i < 4; ++i)
                swift += static_cast<char>('A' + m_rng.below(26));
            swift += m_rng.pick(countries);
            swift += digits(m_rng, 2);
            const samples::Place &place = m_rng.pick(samples::places);
            accounts.row({k,
                          k == 1 ? std::string("Operating account")
                                 : std::string(m_rng.pick(kinds)) + " " + std::to_string(k),
                          cur, digits(m_rng, 12), swift, m_rng.pick(samples::banks), street(),
                          place.city, place.state, place.country, place.postalCode, phone(), 1,
                          category("MonAccount"), type("MonAccount"), stamp(), timeStamp()});
        }
        Insert actions(m_db, insertSql("MonAccountAction",
                                       "AccountKey, TaskKey, Person, Company, DateAct, EstAmount, "
                                       "Amount, EstCurrRate, CurrRate, UserRecord, TimeRecord"));
        auto account = [&] { return 1 + m_rng.below(m_plan.accounts); };
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            const TaskPlan &t = m_tasks[i];
            const auto task = static_cast<std::int64_t>(i + 1);
            // Payments to suppliers (debits) and payments from the client (credits).
            for (int credit = 0; credit < 2; ++credit) {
                // About 30% of tasks pay a supplier, and about 10% receive a payment from their
                // project's client.
                if (!m_rng.chance(credit ? 0.1 : 0.3)) continue;
                const std::int64_t a = account();
                const double rate = rateOf(currency[static_cast<std::size_t>(a - 1)]);
                const std::int64_t company =
                    credit ? m_projects[static_cast<std::size_t>(t.project - 1)].client
                           : otherCompany();
                const double planned = credit ? 100.0 * static_cast<double>(m_rng.between(10, 200))
                                              : -round2(m_rng.uniform(100, 5000));
                actions.row({a, task, 0, company, std::floor(t.start), planned, 0.0, rate, rate,
                             stamp(), timeStamp()});
                // The actual entry comes once a debit task is half done, or a credit task is
                // complete. It is dated on the task's end day, the amount is 80% to 110% of the
                // plan, and the rate moves by up to 2%, rounded to four decimals.
                if (t.progress >= (credit ? 1.0 : 0.5))
                    actions.row({a, task, 0, company, std::floor(t.end), 0.0,
                                 round2(planned * m_rng.uniform(0.8, 1.1)), rate,
                                 std::round(rate * m_rng.uniform(0.98, 1.02) * 10000) / 10000,
                                 stamp(), timeStamp()});
            }
        }
        // Wages and client payments that belong to no task.
        for (std::int64_t a = 1; a <= m_plan.accounts; ++a) {
            // Each account also gets 6 to 15 entries within the last year, split about evenly
            // between wages to staff and payments from other companies.
            const double rate = rateOf(currency[static_cast<std::size_t>(a - 1)]);
            for (std::int64_t n = m_rng.between(6, 15); n > 0; --n) {
                const double day = m_today - static_cast<double>(m_rng.between(0, 365));
                if (m_rng.chance(0.5))
                    actions.row({a, 0, staffKey(), 0, day, 0.0,
                                 -100.0 * static_cast<double>(m_rng.between(20, 60)), rate, rate,
                                 stamp(), timeStamp()});
                else
                    actions.row({a, 0, 0, otherCompany(), day, 0.0,
                                 100.0 * static_cast<double>(m_rng.between(10, 300)), rate, rate,
                                 stamp(), timeStamp()});
            }
        }
        m_counts.accounts = accounts.rows();
        m_counts.moneyActions = actions.rows();
        m_counts.total += accounts.rows() + actions.rows();
    }

    void documents()
    {
        Insert insert(m_db, insertSql("Document",
                                      "PKey, DocumentName, subject, DateCreate, DateRec, DateRepl, "
                                      "PersonFrom, PersonTo, CompanyFrom, CompanyTo, EmailFrom, "
                                      "EmailTo, MessageID, ParentD, ProjectKey, TaskKey, Status, "
                                      "Replied, Priority, Notes, Categories, cType, UserRecord, "
                                      "TimeRecord"));
        Insert files(m_db, insertSql("DocumentFiles", "DocumentKey, FileLocation, Notes"));
        Insert assign(m_db, insertSql("DocumentAssign",
                                      "DocumentKey, PersonKey, DateAssign, DateEnd, Resolution, "
                                      "Status"));
        // Each document runs between a contact and a staff person, in either direction. Half of
        // them are linked to a random task and that task's project.
        for (std::int64_t k = 1; k <= m_plan.documents; ++k) {
            const std::string name =
                std::string(m_rng.pick(samples::documentKinds)) + " " + padded(k, 6);
            const std::int64_t contact = contactKey();
            const std::int64_t staff = staffKey();
            const bool incoming = m_rng.chance(0.5);
            const std::int64_t from = incoming ? contact : staff;
            const std::int64_t to = incoming ? staff : contact;
            double created = m_today - static_cast<double>(m_rng.between(0, 400));
            created += static_cast<double>(m_rng.between(8, 17)) * kHour;
            const bool email = m_rng.chance(0.3);
            std::int64_t task = 0, project = 0;
            if (m_rng.chance(0.5)) {
                task = 1 + m_rng.below(m_plan.tasks);
                project = m_tasks[static_cast<std::size_t>(task - 1)].project;
            }
            const std::string subject = m_rng.pick(samples::documentSubjects);
            insert.row({k,
                        name,
                        subject,
                        created,
                        created + static_cast<double>(m_rng.between(0, 3)),
                        std::floor(created) + static_cast<double>(m_rng.between(7, 30)),
                        from,
                        to,
                        person(from).company,
                        person(to).company,
                        email
                            ? lower(person(from).first + "." + person(from).last) + "@mail.example"
                            : std::string(),
                        email ? lower(person(to).first + "." + person(to).last) + "@mail.example"
                              : std::string(),
                        email ? "<" + padded(k, 6) + ".generated@mail.example>" : std::string(),
                        k > 1 && m_rng.chance(0.1) ? 1 + m_rng.below(k - 1) : 0,
                        project,
                        task,
                        1 + m_rng.below(5),
                        1 + m_rng.below(3),
                        1 + m_rng.below(4),
                        subject + ", see the attached file.",
                        category("Document"),
                        type("Document"),
                        stamp(),
                        timeStamp()});
            // Zero to two files per document: with two, the second is an annex and the first a
            // scanned copy.
            for (std::int64_t f = m_rng.below(3); f > 0; --f)
                files.row({k,
                           "/home/office/Documents/" + name.substr(0, name.find(' ')) + "-" +
                               padded(k, 6) + (f > 1 ? "-annex.pdf" : ".pdf"),
                           f > 1 ? "Annex" : "Scanned copy"});
            if (m_rng.chance(0.4))
                assign.row({k, staffKey(), std::floor(created),
                            std::floor(created) + static_cast<double>(m_rng.between(3, 14)),
                            m_rng.pick(samples::resolutions), 1 + m_rng.below(4)});
        }
        Insert marketing(m_db, insertSql("Marketing",
                                         "PersonKey, DocumentKey, DateSent, SendType, UserRecord, "
                                         "TimeRecord"));
        static const std::vector<const char *> ways = {"E-mail", "Letter", "Fax"};
        // A quarter of the document count in mailings, each to a contact and pointing at any
        // document.
        for (std::int64_t n = m_plan.documents / 4; n > 0; --n)
            marketing.row({contactKey(), 1 + m_rng.below(m_plan.documents),
                           m_today - static_cast<double>(m_rng.between(0, 300)), m_rng.pick(ways),
                           stamp(), timeStamp()});
        m_counts.documents = insert.rows();
        m_counts.total += insert.rows() + files.rows() + assign.rows() + marketing.rows();
    }

    void calendar()
    {
        Insert insert(m_db,
                      insertSql("Calendar",
                                "PKey, ESubject, ELocation, StartDate, FinishDate, Initiator, "
                                "Status, Priority, Remind, RemPeriod, RemUnit, RemDate, "
                                "UserRecord, TimeRecord"));
        Insert participants(m_db, insertSql("CalParticipant",
                                            "CalendarKey, PersonKey, Remind, RemDate, UserRecord, "
                                            "TimeRecord"));
        for (std::int64_t k = 1; k <= m_plan.events; ++k) {
            // In the demo every event belongs to user 1. Otherwise stamp() gives 1 to users + 1,
            // which is exactly the size of m_userPersons.
            const std::int64_t owner = m_options.demo ? 1 : stamp();
            const std::int64_t initiator = m_userPersons[static_cast<std::size_t>(owner - 1)];
            // The demo shows a few of today's events on the calendar at once.
            const double day = m_options.demo && k <= 4
                                   ? m_today
                                   : m_today + static_cast<double>(m_rng.between(-45, 45));
            // Events start between 08:00 and 16:00, on a quarter hour, and last 30 to 120 minutes.
            double start = day + static_cast<double>(m_rng.between(8, 16)) * kHour;
            start += 15.0 * static_cast<double>(m_rng.below(4)) * kMinute;
            const double finish = start + 15.0 * static_cast<double>(m_rng.between(2, 8)) * kMinute;
            // Reminders are set only for events starting more than one day after today's start.
            const bool remind = start > m_today + 1 && m_rng.chance(0.4);
            const int unit = m_rng.chance(0.7) ? 1 : 2;
            // Unit 1 means minutes (15 or 30) and unit 2 means hours (1 or 2). The reminder date
            // is the start minus that period.
            const double period = unit == 1 ? 15.0 * static_cast<double>(m_rng.between(1, 2))
                                            : static_cast<double>(m_rng.between(1, 2));
            const double remDate = start - period * (unit == 1 ? kMinute : kHour);
            insert.row({k, m_rng.pick(samples::eventSubjects), m_rng.pick(samples::eventLocations),
                        start, finish, initiator, start < m_today ? 4 : 1, 1 + m_rng.below(4),
                        remind ? 1 : 0, period, unit, remDate, owner, timeStamp()});
            // The set keeps the initiator and repeated draws out of the participant rows.
            std::set<std::int64_t> invited = {initiator};
            for (std::int64_t n = m_rng.between(1, 3); n > 0; --n) {
                const std::int64_t who = m_rng.chance(0.6) ? staffKey() : contactKey();
                if (invited.insert(who).second)
                    participants.row({k, who, remind ? 1 : 0, remDate, owner, timeStamp()});
            }
        }
        m_counts.events = insert.rows();
        m_counts.total += insert.rows() + participants.rows();
    }

    // The demo's today: two birthdays, a planned delivery and payment, and a reminder that is
    // due at the first check after the login.
    void demoDay()
    {
        const std::string today = std::to_string(m_today);
        // Day serials count from 30 December 1899, so adding today's serial gives today's date.
        const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(m_today));
        // The birthday falls today, the given number of years back, written as a day serial.
        auto birthday = [&day](int years) {
            return std::to_string(QDate(1899, 12, 30).daysTo(day.addYears(-years)));
        };
        exec(m_db,
             "UPDATE Person SET Birthday = " + birthday(34) +
                 " WHERE PKey = 3;"
                 "UPDATE Person SET Birthday = " +
                 birthday(51) +
                 " WHERE PKey = 7;"
                 "INSERT INTO MaterialAction (MaterialKey, DateAct, EstQuantity, UserRecord) "
                 "VALUES (1, " +
                 today + ", 40, 1), (2, " + today +
                 ", -12, 1);"
                 "INSERT INTO MonAccountAction (AccountKey, Company, DateAct, EstAmount, "
                 "UserRecord) VALUES (1, 1, " +
                 today + " + 0.5, -250, 1), (1, 2, " + today +
                 ", 1200, 1);"
                 "UPDATE Calendar SET Remind = 1, RemPeriod = 15, RemUnit = 1, "
                 "RemDate = StartDate - 15.0 / 1440 WHERE PKey = 1;"
                 "UPDATE CalParticipant SET Remind = 1, RemDate = (SELECT RemDate FROM Calendar "
                 "WHERE PKey = 1) WHERE CalendarKey = 1;");
        // Counts only the four inserted rows; the updates add no rows.
        m_counts.total += 4;
    }

    sqlite3 *m_db;
    GeneratorOptions m_options;
    Plan m_plan;
    SeededRandom m_rng;
    double m_today;
    GeneratorCounts m_counts;
    std::vector<std::string> m_setAside;
    std::map<std::string, std::vector<std::int64_t>> m_categories;
    std::map<std::string, std::vector<std::int64_t>> m_types;
    std::int64_t m_staff = 0;
    std::vector<PersonPlan> m_persons;
    std::vector<std::string> m_companyNames;
    std::vector<std::int64_t> m_userPersons;
    std::vector<ProjectPlan> m_projects;
    std::int64_t m_treeEnd = 0;
    std::vector<TaskPlan> m_tasks;
    std::vector<double> m_materialCost;
    std::unique_ptr<Insert> m_materialActions;
};

} // namespace

// Rejects a scale outside 0..5 and any existing path. A stale ".part" file is removed, and a new
// one is made by createDatabaseFile before the rows are generated. The connection is closed on
// every path, and the part file is removed whenever an error was recorded.
Result<GeneratorCounts> generateDatabase(const QString &path, const GeneratorOptions &options)
{
    using R = Result<GeneratorCounts>;
    if (options.scale < 0 || options.scale > 5)
        return R::failure(tr("The scale must be between 0 and 5."));
    if (QFileInfo::exists(path)) return R::failure(tr("The file %1 already exists.").arg(path));

    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    if (const Status st = createDatabaseFile(part); !st) return R::failure(st.error());

    sqlite3 *db = nullptr;
    QString error;
    GeneratorCounts counts;
    if (sqlite3_open_v2(QFile::encodeName(part).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // SQLite gives a handle even when opening fails, so its message can be read here.
        error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        try {
            // The file is new and private: no journal, no syncing until it is complete.
            exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                     "PRAGMA cache_size = -262144; PRAGMA temp_store = MEMORY;");
            exec(db, "BEGIN");
            counts = Generator(db, options).run();
            exec(db, "COMMIT");
            // Switches back to the DELETE journal mode once the rows are committed.
            exec(db, "PRAGMA journal_mode = DELETE");
        } catch (const GenerationError &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    sqlite3_close(db);
    // The rename happens only after the connection is closed. It fails when the path appeared
    // meanwhile or the folder refuses it.
    if (error.isEmpty() && !QFile::rename(part, path))
        error = tr("the name is taken or the folder is not writable");
    if (!error.isEmpty()) {
        QFile::remove(part);
        return R::failure(tr("The database %1 could not be generated: %2").arg(path, error));
    }
    return counts;
}

} // namespace velmora
