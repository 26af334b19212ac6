/*
 * Turns Jet-style SQL into SQLite SQL and registers Jet-style scalar functions on a SQLite
 * connection. translateJetSql splits the text into tokens and collects edits: TOP n moves to a
 * trailing limit, LEFT( and RIGHT( become jetleft( and jetright(, and a delete loses its named
 * target. It applies these in position order to a copy, and text with no edits comes back
 * unchanged. registerJetFunctions installs the functions below, which read arguments through small
 * helpers and mostly give NULL for arguments they cannot read.
 */
#include "core/sqldialect.h"

#include "core/conversions.h"

#include <QDate>
#include <QVector>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

// ---- translation -------------------------------------------------------------------------

struct Token
{
    // Space covers blanks and both comment forms, so the translator skips comments the way it
    // skips whitespace; Text covers any quoted run.
    enum Kind { Word, Number, Text, Space, Open, Close, Semicolon, Other };
    Kind kind;
    int start;
    int length;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Every character lands in exactly one token, so the tokens tile the text and edit positions can
// be taken from token starts.
QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> tokens;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const int start = i;
        Token::Kind kind = Token::Other;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            kind = Token::Space;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline itself is not consumed; it begins the next Space token.
            while (i < n && sql[i] != u'\n')
                ++i;
            kind = Token::Space;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            // An unclosed block comment runs to the end of the text.
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            kind = Token::Space;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // Square brackets close on "]" and never treat a doubled "]" as an escape; an unclosed
            // quote runs to the end.
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (close != u']' && i + 1 < n && sql[i + 1] == close) { // doubled quote
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = Token::Text;
        } else if (c.isDigit()) {
            // Dots are taken into the number, so "1.5" is one token; "1.2.3" is one token too.
            while (i < n && (sql[i].isDigit() || sql[i] == u'.'))
                ++i;
            kind = Token::Number;
        } else if (isWordChar(c)) {
            // "$" counts as a word character, so "a$b" is one Word token.
            while (i < n && isWordChar(sql[i]))
                ++i;
            kind = Token::Word;
        } else {
            // Any other character is a token of one character.
            ++i;
            kind = c == u'('   ? Token::Open
                   : c == u')' ? Token::Close
                   : c == u';' ? Token::Semicolon
                               : Token::Other;
        }
        tokens.append({kind, start, i - start});
    }
    return tokens;
}

struct Edit
{
    int position;
    int removeLength;
    QString insert;
};

} // namespace

QString translateJetSql(const QString &sql)
{
    const QVector<Token> tokens = tokenize(sql);
    // Out-of-range indexes give false, so a nextSolid result past the end can be tested directly.
    auto word = [&](int t, const char *w) {
        return t >= 0 && t < tokens.size() && tokens[t].kind == Token::Word &&
               QStringView(sql)
                       .mid(tokens[t].start, tokens[t].length)
                       .compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    // Returns the index of the next non-Space token, or tokens.size() when none is left.
    auto nextSolid = [&](int t) {
        ++t;
        while (t < tokens.size() && tokens[t].kind == Token::Space)
            ++t;
        return t;
    };

    QVector<Edit> edits;
    // The text's first statement starts at index 0; after that only a semicolon starts a new
    // statement.
    bool statementStart = true;
    for (int t = 0; t < tokens.size(); ++t) {
        const Token &tok = tokens[t];
        if (tok.kind == Token::Space) continue;
        // The state before this token is kept, so a delete counts as a statement start only when
        // it is the first word or follows ";", and "ON DELETE" inside a trigger is left alone.
        const bool atStart = statementStart;
        statementStart = tok.kind == Token::Semicolon;

        if (word(t, "select")) {
            int top = nextSolid(t);
            // "select distinct top 5 a" skips the DISTINCT or ALL word and looks for TOP after it.
            if (word(top, "distinct") || word(top, "all")) top = nextSolid(top);
            const int count = nextSolid(top);
            // Only a literal number qualifies; "top (5)" or "top @n" keeps its text unchanged.
            if (!word(top, "top") || count >= tokens.size() || tokens[count].kind != Token::Number)
                continue;
            // Remove "top N" and the blanks after it; the limit goes where this select ends:
            // before the bracket that closes it, before ";" or at the end of the text.
            const int after = nextSolid(count);
            const int removeEnd = after < tokens.size() ? tokens[after].start : int(sql.size());
            edits.append({tokens[top].start, removeEnd - tokens[top].start, QString()});
            // Depth counts brackets opened after the count, so a bracket that closes at depth 0 is
            // the one that encloses this select.
            int depth = 0;
            int end = int(sql.size());
            for (int k = after; k < tokens.size(); ++k) {
                if (tokens[k].kind == Token::Open)
                    ++depth;
                else if (tokens[k].kind == Token::Close && depth-- == 0) {
                    end = tokens[k].start;
                    break;
                } else if (tokens[k].kind == Token::Semicolon && depth == 0) {
                    end = tokens[k].start;
                    break;
                }
            }
            // Keep trailing blanks after the limit, so that "...where x=1 )" stays readable.
            int insertAt = end;
            // Backing up over blanks puts the limit just after the last word, e.g. "(select top 1
            // a from b )" becomes "(select a from b limit 1 )".
            while (insertAt > 0 && sql[insertAt - 1].isSpace())
                --insertAt;
            // The count is copied as written; "top 10" adds " limit 10".
            const QString n = sql.mid(tokens[count].start, tokens[count].length);
            edits.append({insertAt, 0, QStringLiteral(" limit ") + n});
        } else if ((word(t, "left") || word(t, "right")) && nextSolid(t) < tokens.size() &&
                   tokens[nextSolid(t)].kind == Token::Open) {
            // LEFT and RIGHT are join words to SQLite and cannot name functions.
            edits.append({tok.start, 0, QStringLiteral("jet")});
        } else if (atStart && word(t, "delete")) {
            // "delete PKey from T" and "delete * from T" name what they delete; SQLite does not.
            int k = nextSolid(t);
            // "delete from T" already has SQLite's form.
            if (word(k, "from")) continue;
            int depth = 0;
            // Scans to the FROM at bracket depth 0, stopping at ";" or the end; if no FROM
            // follows, no edit is made.
            while (k < tokens.size() && !(depth == 0 && word(k, "from")) &&
                   tokens[k].kind != Token::Semicolon) {
                if (tokens[k].kind == Token::Open)
                    ++depth;
                else if (tokens[k].kind == Token::Close)
                    --depth;
                ++k;
            }
            if (word(k, "from")) {
                const int from = nextSolid(t);
                // Removes from the first word after DELETE up to FROM, so "delete * from T"
                // becomes "delete from T".
                edits.append({tokens[from].start, tokens[k].start - tokens[from].start, QString()});
            }
        }
    }
    if (edits.isEmpty()) return sql;
    // Stable sorting keeps a removal and an insertion at the same position in the order they were
    // added.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit &a, const Edit &b) { return a.position < b.position; });
    QString out;
    // Sixteen characters per edit leaves room for an inserted " limit N" without reallocating.
    out.reserve(sql.size() + 16 * edits.size());
    int pos = 0;
    for (const Edit &e : edits) {
        if (e.position < pos) continue; // overlapping edits cannot occur in valid statements
        out += QStringView(sql).mid(pos, e.position - pos);
        out += e.insert;
        pos = e.position + e.removeLength;
    }
    // Copies whatever follows the last edit.
    out += QStringView(sql).mid(pos);
    return out;
}

// ---- functions ---------------------------------------------------------------------------

namespace {

// The text is fetched before its length, because sqlite3_value_bytes then reports the length of
// the UTF-8 form; numbers arrive as their text.
QString textArg(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is destroyed on return.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *ctx, double d)
{
    // Whole values below 9e15 in magnitude come back as integers, e.g. 3.0 gives 3 while 2.5 stays
    // a double; larger ones stay doubles.
    if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

// The serial number an argument stands for: numbers as they are, texts read as dates.
bool serialArg(sqlite3_value *v, double *out)
{
    // Integers and floats are taken as serial numbers directly; NULL and blobs give false.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        // Text that parseDateText cannot read yields false, so the caller returns NULL.
        const QDateTime dt = parseDateText(textArg(v));
        if (!dt.isValid()) return false;
        *out = serialFromDateTime(dt);
        return true;
    }
    default:
        return false;
    }
}

bool numberArg(sqlite3_value *v, double *out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        // Unlike val, the whole trimmed text must be a number: "12abc" fails and gives NULL.
        bool ok = false;
        *out = textArg(v).trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

enum class Part { Year, Month, Day, Hour, Minute, Second, Weekday };

// The Part is fixed at compile time, giving one SQLite function per part from this template.
template <Part part> void datePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double serial = 0;
    if (!serialArg(argv[0], &serial)) {
        sqlite3_result_null(ctx);
        return;
    }
    // A serial outside the range dateTimeFromSerial accepts gives an invalid value and so NULL.
    const QDateTime dt = dateTimeFromSerial(serial);
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    int r = 0;
    switch (part) {
    case Part::Year:
        r = dt.date().year();
        break;
    case Part::Month:
        r = dt.date().month();
        break;
    case Part::Day:
        r = dt.date().day();
        break;
    case Part::Hour:
        r = dt.time().hour();
        break;
    case Part::Minute:
        r = dt.time().minute();
        break;
    case Part::Second:
        r = dt.time().second();
        break;
    case Part::Weekday:
        // Qt numbers Monday 1 to Sunday 7; the modulo shifts this so Sunday 7 gives 1, Monday 1
        // gives 2 and Saturday 6 gives 7.
        r = dt.date().dayOfWeek() % 7 + 1;
        break; // Sunday is 1
    }
    sqlite3_result_int(ctx, r);
}

// A number is changed through its text form, so ucase(12) gives "12".
template <bool upper> void changeCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textArg(argv[0]);
    resultText(ctx, upper ? text.toUpper() : text.toLower());
}

void nzFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // With one argument a NULL becomes empty text; with two it becomes the second argument,
    // whatever its type.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// The leading number of a text: blanks anywhere are skipped, "." is the decimal point.
void valFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Numbers pass through unchanged; only text is scanned.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString text = textArg(argv[0]);
    QString digits;
    bool seenDigit = false, seenPoint = false, seenExp = false;
    // Blanks are dropped wherever they appear, and a sign is kept only first or right after the
    // exponent. For example, " 12 34.5e2x" gives "1234.5e2", which is 123450.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
        } else if ((c == u'-' || c == u'+') &&
                   (digits.isEmpty() || digits.endsWith(u'e') || digits.endsWith(u'E'))) {
        } else if (c == u'.' && !seenPoint && !seenExp) {
            seenPoint = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && seenDigit && !seenExp) {
            // "d" and "D" are Jet exponent marks and are written as "e", so "1d3" reads as 1000;
            // the exponent needs a digit before it.
            seenExp = true;
            digits += u'e';
            continue;
        } else {
            break;
        }
        digits += c;
    }
    // Drops an unfinished tail such as a lone sign or exponent, so "12e" reads as 12 and "-"
    // leaves nothing.
    while (!digits.isEmpty() && !digits.back().isDigit() && digits.back() != u'.')
        digits.chop(1);
    bool ok = false;
    const double d = digits.toDouble(&ok);
    // Text with no number at all, such as "abc", gives 0 rather than NULL.
    resultNumber(ctx, ok ? d : 0.0);
}

void strFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d = 0;
    if (!numberArg(argv[0], &d)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Fifteen significant digits in upper case: 1e20 gives "1E+20", and 0.1 gives "0.1".
    QString text = QString::number(d, 'g', 15).toUpper();
    if (d >= 0) text.prepend(u' '); // room for the sign, as the old Str has always done
    resultText(ctx, text);
}

// floorIt selects Int, which rounds toward minus infinity (-2.5 gives -3), over Fix, which rounds
// toward zero (-2.5 gives -2).
template <bool floorIt> void intFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d = 0;
    if (!numberArg(argv[0], &d)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultNumber(ctx, floorIt ? std::floor(d) : std::trunc(d));
}

void lenFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Counts UTF-16 units of the text form; a number is measured as text, so len(123) gives 3.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, int(textArg(argv[0]).size()));
}

template <bool left> void sideFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textArg(argv[0]);
    // A negative count is clamped to 0 and gives empty text; counts beyond the length return the
    // whole text.
    const int n = qMax(0, sqlite3_value_int(argv[1]));
    resultText(ctx, left ? text.left(n) : text.right(n));
}

void midFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textArg(argv[0]);
    // Jet positions are 1-based: mid("abcdef", 2, 3) gives "bcd", and a start below 1 is clamped
    // to 1.
    const int start = qMax(1, sqlite3_value_int(argv[1]));
    // Without a third argument, -1 makes QString::mid take the rest of the text.
    const int length = argc > 2 ? qMax(0, sqlite3_value_int(argv[2])) : -1;
    resultText(ctx, text.mid(start - 1, length));
}

// instr(start, text, sought): 1-based position without regard to case, 0 when absent.
void instrFrom(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A start below 1 is clamped to 1, so the search begins at the first character.
    const int start = qMax(1, sqlite3_value_int(argv[0]));
    const qsizetype at = textArg(argv[1]).indexOf(textArg(argv[2]), start - 1, Qt::CaseInsensitive);
    // indexOf gives -1 when the text is absent, which becomes 0; a find at index 4 becomes 5.
    sqlite3_result_int(ctx, int(at + 1));
}

void clngFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d = 0;
    if (!numberArg(argv[0], &d)) {
        sqlite3_result_null(ctx);
        return;
    }
    // cint shares this function, so both give a 64-bit integer from ToLong.
    sqlite3_result_int64(ctx, ToLong(d));
}

void cdblFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double d = 0;
    if (!numberArg(argv[0], &d))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, d);
}

// Numbers come back as their SQLite text form, so cstr(5) gives "5".
void cstrFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textArg(argv[0]));
}

// Gives the current time as a serial number; it is registered as not deterministic, so each use is
// evaluated anew.
void nowFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, serialNow());
}

} // namespace

// Returns false if any registration failed; functions registered with the same name but a
// different argument count are separate SQLite functions.
bool registerJetFunctions(sqlite3 *db)
{
    using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);
    struct Def
    {
        const char *name;
        int args;
        Fn fn;
        bool deterministic;
    };
    // nz and mid are each registered twice, once per argument count. Only the three-argument instr
    // is defined, which leaves SQLite's own two-argument instr in place.
    static const Def defs[] = {
        {"year", 1, datePart<Part::Year>, true},
        {"month", 1, datePart<Part::Month>, true},
        {"day", 1, datePart<Part::Day>, true},
        {"hour", 1, datePart<Part::Hour>, true},
        {"minute", 1, datePart<Part::Minute>, true},
        {"second", 1, datePart<Part::Second>, true},
        {"weekday", 1, datePart<Part::Weekday>, true},
        {"ucase", 1, changeCase<true>, true},
        {"lcase", 1, changeCase<false>, true},
        {"nz", 1, nzFunction, true},
        {"nz", 2, nzFunction, true},
        {"val", 1, valFunction, true},
        {"str", 1, strFunction, true},
        {"int", 1, intFunction<true>, true},
        {"fix", 1, intFunction<false>, true},
        {"len", 1, lenFunction, true},
        {"jetleft", 2, sideFunction<true>, true},
        {"jetright", 2, sideFunction<false>, true},
        {"mid", 2, midFunction, true},
        {"mid", 3, midFunction, true},
        {"instr", 3, instrFrom, true},
        {"clng", 1, clngFunction, true},
        {"cint", 1, clngFunction, true},
        {"cdbl", 1, cdblFunction, true},
        {"cstr", 1, cstrFunction, true},
        {"now", 0, nowFunction, false},
    };
    bool ok = true;
    for (const Def &d : defs) {
        // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments and use the function
        // in indexes; now lacks it because its value changes.
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The call comes before "&& ok", so every function is still registered after an earlier
        // one fails.
        ok = sqlite3_create_function_v2(db, d.name, d.args, flags, nullptr, d.fn, nullptr, nullptr,
                                        nullptr) == SQLITE_OK &&
             ok;
    }
    return ok;
}

} // namespace velmora
