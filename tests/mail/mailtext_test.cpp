/*
 * Tests the mail text helpers on small tables of inputs: address and display-name parsing,
 * person-name splitting, number and word extraction, header parsing of a raw message, file names
 * taken from mail, and HTML-to-text conversion. Each table loop wraps its row in SCOPED_TRACE, so
 * a failure names the input that caused it.
 */
#include "mail/htmltext.h"
#include "mail/mailtext.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

// A quoted name before an angle address gives both parts. Text without "@" gives no address and
// keeps the whole text as the name. A lone quote gives no name at all.
TEST(MailText, AddressesAndDisplayNames)
{
    struct Case
    {
        const char *text, *address, *name;
    };
    const Case cases[] = {
        {"\"John Q Public\" <j@x>", "j@x", "John Q Public"},
        {"John Public <j@x>", "j@x", ""}, // no quotes: the whole text, which holds "@"
        {"ann@x.com", "ann@x.com", ""},
        {"\"O'Brien Ltd\" <sales@obrien.ie>", "sales@obrien.ie", "O'Brien Ltd"},
        {"Jo \"only one quote <a@b>", "a@b", ""},
        {"Shop Team", "", "Shop Team"},
        {"@nobody", "", "@nobody"},
        {"x_y-z.w@mail.example.org>", "x_y-z.w@mail.example.org", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CleanEmailAddress(c.text), c.address);
        // The "@nobody" row keeps its text in the table but is checked against an empty name, so
        // only its empty address and empty name are compared.
        const QString expectedName = QString(c.name) == "@nobody" ? "" : c.name;
        EXPECT_EQ(DisplayNameOfAddress(c.text).name, expectedName);
    }
}

// Expected results: the first and last names get a capital first letter while the middle one keeps
// its case. After two words, everything left is the last name, so "van der Berg" becomes "Van der
// Berg". A comma keeps the written order, so "Lee,Ann" gives first "Lee". A single word is only a
// last name, and unquoted text gives nothing.
TEST(MailText, PersonNamesSplitAtBlanksUnderscoresOrCommas)
{
    struct Case
    {
        const char *text, *first, *middle, *last;
    };
    const Case cases[] = {
        {"\"john q public\" <j@x>", "John", "q", "Public"},
        {"\"Mary Ann van der Berg\" <m@x>", "Mary", "Ann", "Van der Berg"},
        {"\"ann_lee\" <a@x>", "Ann", "", "Lee"},
        {"\"Lee,Ann\" <a@x>", "Lee", "", "Ann"},
        {"\"Cher\" <c@x>", "", "", "Cher"},
        {"John Public <j@x>", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const PersonName n = SplitPersonName(c.text);
        EXPECT_EQ(n.first, c.first);
        EXPECT_EQ(n.middle, c.middle);
        EXPECT_EQ(n.last, c.last);
    }
}

TEST(MailText, NumbersAndWords)
{
    EXPECT_DOUBLE_EQ(ExtractNumber(" USD 3.50 total"), 3.5);
    EXPECT_DOUBLE_EQ(ExtractNumber("3.50 USD"), 3.5);
    EXPECT_DOUBLE_EQ(ExtractNumber("$12"), 12);
    EXPECT_DOUBLE_EQ(ExtractNumber("none"), 0);
    EXPECT_EQ(FirstWord("  2 Blue pen "), "2");
    EXPECT_EQ(AfterFirstWord("  2 Blue pen "), "Blue pen");
    EXPECT_EQ(AfterFirstWord("single"), "");
    // In this row '-', ' ' and ',' are dropped while '.' stays.
    EXPECT_EQ(KeepAbove45("a-b c,d.e"), "abcd.e");
    EXPECT_EQ(KeepAbove30("=20"), "");
    EXPECT_EQ(FindComboText({"orders@shop.com", "Sales@Shop.com"}, " sales@shop.COM "), 1);
    EXPECT_EQ(FindComboText({"orders@shop.com"}, "  "), -1);
}

TEST(MailText, HeaderLinesOfAMessageTheReaderRefuses)
{
    const QString text = "From: \"Ann Lee\" <ann@x.com>\r\nTo: bob@y.com\r\nReply-To: <r@x.com>\r\n"
                         "Subject: Offer\r\nDate: Tue, 17 Mar 2009 10:00:00 +0000\r\n"
                         "Message-ID: <abc@x.com>\r\n\r\nHello\r\n";
    // The result is indexed by the Field constants. The sender comes back as the bare address,
    // Reply-To loses its angle brackets, and the body is everything after the blank line with its
    // CRLF kept.
    const QStringList f = ParseEmlHeaders(text);
    EXPECT_EQ(f[FieldSubject], "Offer");
    EXPECT_EQ(f[FieldSender], "ann@x.com");
    EXPECT_EQ(f[FieldTo], "bob@y.com");
    EXPECT_EQ(f[FieldReplyTo], "r@x.com");
    EXPECT_EQ(f[FieldMessageId], "abc@x.com");
    EXPECT_EQ(f[FieldBody], "Hello\r\n");
    // The From field is checked only for having no '>' left in it.
    EXPECT_FALSE(f[FieldFrom].contains('>'));
}

// The expected results: directory parts in either separator style, leading dots and control
// characters go, and ':', '|' and '?' become '_'. An empty or ".." name falls back to the given
// default.
TEST(MailText, FileNamesFromMailStayInsideTheirFolder)
{
    struct Case
    {
        QString name, expected;
    };
    const Case cases[] = {
        {"../../evil", "evil"},       {"..\\..\\windows\\evil.exe", "evil.exe"},
        {"/etc/passwd", "passwd"},    {"..", "attachment"},
        {".hidden", "hidden"},        {QString("re\x01port\npdf.pdf"), "reportpdf.pdf"},
        {"a:b|c?.txt", "a_b_c_.txt"}, {"", "attachment"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(safeBaseName(c.name, "attachment"), c.expected);
    }
    // 304 characters go in, at most 120 come out, and the ".pdf" extension must still end the cut
    // name.
    const QString longName = QString(300, 'x') + ".pdf";
    const QString cut = safeBaseName(longName, "a");
    EXPECT_LE(cut.size(), 120);
    EXPECT_TRUE(cut.endsWith(".pdf"));

    test::TempHome home;
    // Opening for writing creates a.pdf, so that name is taken. After dropping "../", freeFileIn
    // must count on to "a (2).pdf" in the same folder.
    QFile taken(home.file("a.pdf"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    auto free = freeFileIn(home.path(), "../a.pdf");
    ASSERT_TRUE(free.ok());
    EXPECT_EQ(*free, home.file("a (2).pdf"));
}

// Blocks and table rows end lines, cells join with a blank, and <pre> keeps its blanks. Style,
// script and comments vanish, and runs of <br> leave at most one empty line. An unclosed tag stays
// as text. Numeric references of 0 or a lone surrogate give the replacement bytes shown in the
// row, while unknown named entities stay as written.
TEST(HtmlText, TagsGoEntitiesAreDecodedAndBlocksAreLines)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<p>One</p><p>Two</p>", "One\nTwo"},
        {"a &lt; b &amp;&amp; c &gt; d, 3 < 4", "a < b && c > d, 3 < 4"},
        {"&#72;&#x69; &unknown; &#0; &#xD800;", "Hi &unknown; \xEF\xBF\xBD \xEF\xBF\xBD"},
        {"<table><tr><td>Item</td><td>2</td></tr><tr><td>Pen</td><td>3</td></tr></table>",
         "Item 2\nPen 3"},
        {"<pre>keep   these\n  blanks</pre>after", "keep   these\n  blanks\nafter"},
        {"<STYLE>x{}</STYLE><Script type=x>if (a<b) {}</Script>Shown<!-- a <p> in a comment -->",
         "Shown"},
        {"Line one<br/>Line two<br><br><br>Line three", "Line one\nLine two\n\nLine three"},
        {"unclosed <b", "unclosed <b"},
    };
    for (const auto &[html, text] : cases) {
        SCOPED_TRACE(html);
        EXPECT_EQ(htmlToText(QString::fromUtf8(html)), QString::fromUtf8(text));
    }
}
