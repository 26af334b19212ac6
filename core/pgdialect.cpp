/*
 * Prepares the program's SQL texts for PostgreSQL and supplies the server-side functions they
 * call. translateForPostgres applies translateJetSql first, then uses splitLiterals to cut the
 * result into code and pieces kept verbatim (string literals, quoted names, comments). Its
 * regular-expression rewrites touch only the code pieces, so a word inside a literal or comment
 * never changes. A construct it refuses comes back as a failed Result with a translated message.
 * The names the rewrites produce, such as jetint and jetnow, must be among those
 * postgresFunctionsSql creates.
 */
#include "core/pgdialect.h"

#include "core/sqldialect.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::PgDialect", text);
}

// Pieces are kept in text order, and joining all their texts gives back the input unchanged.
struct Piece
{
    bool code; // false: a literal, a quoted name or a comment, copied as it stands
    QString text;
};

// Splits a text into code and the parts a rewrite must never touch.
QVector<Piece> splitLiterals(const QString &sql)
{
    // The scan goes left to right. A quote, double quote, backtick or opening bracket starts a
    // piece that runs to its closing character. Inside one, a doubled quote, double quote or
    // backtick counts as escaped, but "]]" does not. An unterminated piece runs to the end of the
    // text. Example: "a = 'it''s' -- x\nb" gives code "a = ", literal "'it''s'", code " ", comment
    // "-- x", code "\nb".
    QVector<Piece> pieces;
    QString code;
    const int n = int(sql.size());
    int i = 0;
    // flush runs before each non-code piece and at the end. Runs of ordinary characters therefore
    // form one code piece, and no empty code piece is stored.
    auto flush = [&] {
        if (!code.isEmpty()) pieces.append({true, code});
        code.clear();
    };
    while (i < n) {
        const QChar c = sql[i];
        int end = -1;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            end = i + 1;
            while (end < n) {
                if (sql[end] == close) {
                    if (close != u']' && end + 1 < n && sql[end + 1] == close) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            end = int(sql.indexOf(u'\n', i));
            if (end < 0) end = n;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            end = end < 0 ? n : end + 2;
        }
        if (end < 0) {
            code += c;
            ++i;
            continue;
        }
        flush();
        pieces.append({false, sql.mid(i, end - i)});
        i = end;
    }
    flush();
    return pieces;
}

} // namespace

Result<QString> translateForPostgres(const QString &sql)
{
    const QString jet = translateJetSql(sql);
    QVector<Piece> pieces = splitLiterals(jet);

    // The lookahead leaves IS NULL, IS NOT NULL, IS TRUE and the like alone. The \b keeps words
    // such as "this" from matching. The match takes the spaces after IS, and the replacement's
    // trailing space restores them. At the end of a code piece the lookahead passes, so "a IS 'x'"
    // still becomes "a IS NOT DISTINCT FROM 'x'".
    static const QRegularExpression isNot(
        QStringLiteral(R"(\bis(\s+not)?\s+(?!(?:not|null|true|false|unknown|distinct)\b))"),
        QRegularExpression::CaseInsensitiveOption);
    // Capture 1 keeps the name as written and capture 2 its spaces and parenthesis, so "Int (x)"
    // becomes "jetInt (x)". PostgreSQL folds that unquoted name to jetint. A column or type named
    // int, with no "(" after it, is untouched.
    static const QRegularExpression reserved(QStringLiteral(R"(\b(int|now)(\s*\())"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Matches a table with an optional alias, with or without AS; the lookahead stops ON itself
    // from being taken as the alias. "CROSS JOIN t AS x ON" becomes "JOIN t AS x ON".
    static const QRegularExpression crossJoinOn(
        QStringLiteral(R"(\bCROSS\s+JOIN\s+(\w+(?:\s+(?:AS\s+)?(?!ON\b)\w+)?)\s+ON\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unsupported(QStringLiteral(R"(\b(glob|regexp|pragma)\b)"),
                                                QRegularExpression::CaseInsensitiveOption);

    QString out;
    for (int p = 0; p < pieces.size(); ++p) {
        Piece &piece = pieces[p];
        // A non-code piece always holds at least its opening character, so at(0) is in range.
        // Literals and comments are copied as they stand.
        if (!piece.code) {
            const QChar first = piece.text.at(0);
            if (first == u'[' || first == u'`')
                return Result<QString>::failure(
                    tr("PostgreSQL cannot run this SQL text: the name %1 is quoted in a way it "
                       "does not know; write the name without brackets.")
                        .arg(piece.text));
            out += piece.text;
            continue;
        }
        // Each check and rewrite sees one code piece at a time, so a form broken by a comment is
        // matched only within the piece on each side.
        const QRegularExpressionMatch bad = unsupported.match(piece.text);
        if (bad.hasMatch())
            return Result<QString>::failure(
                tr("PostgreSQL cannot run this SQL text: it has no %1.").arg(bad.captured(1)));
        QString code = piece.text;
        code.replace(reserved, QStringLiteral("jet\\1\\2"));
        // "a IS b" compares values, Nulls included; "IS NULL" and its kin stay as they are.
        QString rewritten;
        // The text is rebuilt from the gaps between matches plus their replacements, because the
        // replacement depends on capture 1. "a IS NOT b" becomes "a IS DISTINCT FROM b", and "a IS
        // b" becomes "a IS NOT DISTINCT FROM b".
        int pos = 0;
        auto it = isNot.globalMatch(code);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            rewritten += QStringView(code).mid(pos, m.capturedStart() - pos);
            rewritten += m.capturedLength(1) > 0 ? QStringLiteral("IS DISTINCT FROM ")
                                                 : QStringLiteral("IS NOT DISTINCT FROM ");
            pos = int(m.capturedEnd());
        }
        rewritten += QStringView(code).mid(pos);
        // SQLite takes "CROSS JOIN t ON ..." as an inner join it must not reorder.
        rewritten.replace(crossJoinOn, QStringLiteral("JOIN \\1 ON"));
        out += rewritten;
    }
    return out;
}

// The script uses CREATE without OR REPLACE, so it runs once per database; a second run fails at
// the first CREATE FUNCTION. The citext-to-integer operators compare as texts. For example, a
// citext "5" against 10 compares "5" with "10", so "5" > 10 is true.
QString postgresFunctionsSql()
{
    // velmora_time(2.5) is 1900-01-01 12:00. velmora_time(-1.25) is 1899-12-29 06:00, because the
    // fraction is taken as a positive time after the whole days. strftime subtracts 2415018.5, so
    // that Julian day maps to serial 0. weekday gives 1 for Sunday through 7 for Saturday.
    // instr(3, 'abcabc', 'A') searches 'cabc' without case, finds position 2 and returns 4. val('
    // 12 3x') drops spaces and reads 123; text with no leading number gives 0. str(5) is ' 5'.
    return QStringLiteral(R"SQL(
CREATE EXTENSION IF NOT EXISTS citext;
-- SQLite compares a text column with a number as texts ("StatusR > 0": the text has a value
-- that sorts after "0"); PostgreSQL has no such operators, so they are made here.
-- Every body names the schema of what it calls: pg_restore and other roles' sessions run them
-- with a search path that may not hold it (an index over strftime() would not restore).
CREATE FUNCTION velmora_text_cmp(citext, integer) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN $1 OPERATOR(public.<) $2::text::public.citext THEN -1
                      WHEN $1 OPERATOR(public.>) $2::text::public.citext THEN 1 ELSE 0 END $$;
CREATE FUNCTION velmora_text_lt(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT public.velmora_text_cmp($1, $2) < 0 $$;
CREATE FUNCTION velmora_text_le(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT public.velmora_text_cmp($1, $2) <= 0 $$;
CREATE FUNCTION velmora_text_gt(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT public.velmora_text_cmp($1, $2) > 0 $$;
CREATE FUNCTION velmora_text_ge(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT public.velmora_text_cmp($1, $2) >= 0 $$;
CREATE FUNCTION velmora_text_eq(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT public.velmora_text_cmp($1, $2) = 0 $$;
CREATE FUNCTION velmora_text_ne(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT public.velmora_text_cmp($1, $2) <> 0 $$;
CREATE OPERATOR < (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_lt);
CREATE OPERATOR <= (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_le);
CREATE OPERATOR > (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_gt);
CREATE OPERATOR >= (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_ge);
CREATE OPERATOR = (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_eq);
CREATE OPERATOR <> (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_ne);
-- total() is 0.0 over no rows, so sums are never Null and divide in floating point.
CREATE AGGREGATE total(double precision) (SFUNC = float8pl, STYPE = double precision,
                                          INITCOND = '0');
-- The whole days, then the fraction as a time of day rounded to the millisecond, as SQLite and
-- the program read a serial number (a fraction a hair below 14:30 is 14:30).
CREATE FUNCTION velmora_time(double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE
    AS $$ SELECT timestamp '1899-12-30' + trunc($1) * interval '1 day'
                 + round(abs($1 - trunc($1)) * 86400000) * interval '1 millisecond' $$;
-- SQLite's strftime over a Julian day number, for the formats the schema uses.
CREATE FUNCTION strftime(text, double precision) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT replace(replace(replace(replace(replace(replace($1,
                     '%Y', to_char(t, 'YYYY')), '%m', to_char(t, 'MM')), '%d', to_char(t, 'DD')),
                     '%H', to_char(t, 'HH24')), '%M', to_char(t, 'MI')), '%S', to_char(t, 'SS'))
          FROM (SELECT public.velmora_time($2 - 2415018.5) AS t) s $$;
CREATE FUNCTION year(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(year FROM public.velmora_time($1))::integer $$;
CREATE FUNCTION month(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(month FROM public.velmora_time($1))::integer $$;
CREATE FUNCTION day(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(day FROM public.velmora_time($1))::integer $$;
CREATE FUNCTION hour(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(hour FROM public.velmora_time($1))::integer $$;
CREATE FUNCTION minute(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(minute FROM public.velmora_time($1))::integer $$;
CREATE FUNCTION second(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT floor(extract(second FROM public.velmora_time($1)))::integer $$;
CREATE FUNCTION weekday(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(dow FROM public.velmora_time($1))::integer + 1 $$;
CREATE FUNCTION jetnow() RETURNS double precision LANGUAGE sql STABLE
    AS $$ SELECT extract(epoch FROM localtimestamp - timestamp '1899-12-30') / 86400.0 $$;
CREATE FUNCTION ucase(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT upper($1) $$;
CREATE FUNCTION lcase(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower($1) $$;
CREATE FUNCTION iif(boolean, anycompatible, anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 THEN $2 ELSE $3 END $$;
CREATE FUNCTION nz(anycompatible, anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE
    AS $$ SELECT coalesce($1, $2) $$;
CREATE FUNCTION nz(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce($1, '') $$;
CREATE FUNCTION nz(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT $1 $$;
CREATE FUNCTION jetleft(text, integer) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT left($1, greatest($2, 0)) $$;
CREATE FUNCTION jetright(text, integer) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT right($1, greatest($2, 0)) $$;
CREATE FUNCTION mid(text, integer) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT substr($1, greatest($2, 1)) $$;
CREATE FUNCTION mid(text, integer, integer) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT substr($1, greatest($2, 1), greatest($3, 0)) $$;
CREATE FUNCTION len(text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT length($1) $$;
CREATE FUNCTION instr(integer, text, text) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN p = 0 THEN 0 ELSE p + greatest($1, 1) - 1 END
          FROM (SELECT position(lower($3) IN lower(substr($2, greatest($1, 1)))) AS p) s $$;
CREATE FUNCTION jetint(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT floor($1) $$;
CREATE FUNCTION fix(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT trunc($1) $$;
-- Halves round to even, as on SQLite (round() of a double is rint()).
CREATE FUNCTION clng(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT round($1)::integer $$;
CREATE FUNCTION cdbl(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT $1 $$;
CREATE FUNCTION cstr(anycompatible) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT $1::text $$;
CREATE FUNCTION val(text) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT coalesce(substring(regexp_replace($1, '\s', '', 'g')
                                    FROM '^[-+]?[0-9]*\.?[0-9]+(?:[eEdD][-+]?[0-9]+)?')::double precision, 0) $$;
CREATE FUNCTION str(double precision) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN $1 >= 0 THEN ' ' ELSE '' END || $1::text $$;
)SQL");
}

} // namespace velmora
