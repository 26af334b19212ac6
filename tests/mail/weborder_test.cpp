/*
 * Tests web-order mail. ParseOrderBody splits body lines at the delimiter into labels and values,
 * with extra handling in Shopvane mode. applyOrderMapping moves each value to the field named by
 * its row's code, and chooseOrderDelimiter picks between two delimiters per line. Order options
 * are saved and loaded per sender address. The OrderImport fixture imports whole order mails
 * through EmailImporter into the MailDatabase, where an order from a listed address creates
 * companies, persons, materials and stock movements.
 */
#include "mail/weborder.h"

#include "core/programfolder.h"
#include "mailfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Each pair becomes a row of label, the caption orderDestinationCaption gives for the code, and
// the code.
QVector<OrderMappingRow> mapping(std::initializer_list<std::pair<const char *, int>> rows)
{
    QVector<OrderMappingRow> out;
    for (const auto &[label, code] : rows)
        out.append({label, orderDestinationCaption(code), code});
    return out;
}

// Every case parses its body with ":" and checks the result in its own lambda. With only Qty 4 and
// Total 10, the price is derived as 10 / 4 = 2.5. A lower-case "name" does not match the label
// "Name", so it fills nothing.
TEST(WebOrder, BodiesAndMappingsGiveTheOrdersValues)
{
    struct Case
    {
        const char *name;
        QString body;
        bool shopvane;
        QVector<OrderMappingRow> rows;
        std::function<void(const OrderValues &)> check;
    };
    const Case cases[] = {
        {"Shopvane address block",
         "Order number: 77\r\nShipping address:\r\n12 Main St\r\nSpringfield, IL 62701\r\nUSA\r\n"
         "Email: ann@x.com\r\n",
         true, mapping({{"Shipping address", 30}, {"Email", 9}}),
         [](const OrderValues &o) {
             // In Shopvane mode, the line after "Shipping address:" is address1. The next line is
             // split into city, state and zip, and the line after that is the country.
             EXPECT_EQ(o.address1, "12 Main St");
             EXPECT_EQ(o.city, "Springfield");
             EXPECT_EQ(o.state, "IL");
             EXPECT_EQ(o.zip, "62701");
             EXPECT_EQ(o.country, "USA");
             EXPECT_EQ(o.email, "ann@x.com");
         }},
        {"Shopvane order details", "Order details:\r\n(2)-Blue pen: 3.50 USD\r\n", true,
         mapping({{"Order details", 31}}),
         [](const OrderValues &o) {
             // "(2)-Blue pen: 3.50 USD" gives quantity 2 from the brackets, the name before the
             // colon, and 3.5 from the price text.
             EXPECT_DOUBLE_EQ(o.quantity, 2);
             EXPECT_EQ(o.productName, "Blue pen");
             EXPECT_DOUBLE_EQ(o.price, 3.5);
         }},
        {"price from total and quantity", "Qty: 4\r\nTotal: 10\r\n", false,
         mapping({{"Qty", 20}, {"Total", 22}}),
         [](const OrderValues &o) { EXPECT_DOUBLE_EQ(o.price, 2.5); }},
        {"names, currencies and words",
         "Name: mary ann smith\r\nBuyer: Lee Ann\r\nItem: 3 Red ink\r\nCost: USD 7.25\r\n"
         "Company: O'Brien Ltd\r\nDate: 2024-05-06\r\nOther: not mapped\r\n",
         false,
         mapping({{"Name", 73},
                  {"Buyer", 84},
                  {"Item", 25},
                  {"Cost", 28},
                  {"Company", 5},
                  {"Date", 3}}),
         [](const OrderValues &o) {
             // First and last names get a capital letter, but the middle name stays "ann". Under
             // the Buyer code the name is read last name first, so "Lee Ann" gives last "Lee" and
             // first "Ann". "3 Red ink" gives quantity 3 with the rest as the product, and "USD
             // 7.25" gives 7.25.
             EXPECT_EQ(o.fromFirst, "Mary");
             EXPECT_EQ(o.fromMiddle, "ann");
             EXPECT_EQ(o.fromLast, "Smith");
             EXPECT_EQ(o.toLast, "Lee");
             EXPECT_EQ(o.toFirst, "Ann");
             EXPECT_DOUBLE_EQ(o.quantity, 3);
             EXPECT_EQ(o.productName, "Red ink");
             EXPECT_DOUBLE_EQ(o.price, 7.25);
             EXPECT_EQ(o.toCompany, "O'Brien Ltd");
             EXPECT_EQ(o.date.date(), QDate(2024, 5, 6));
         }},
        {"labels are exact", "name: lower\r\n", false, mapping({{"Name", 1}}),
         [](const OrderValues &o) { EXPECT_TRUE(o.documentName.isEmpty()); }},
        {"a tiny quantity gives no infinite price", "Qty: 1e-300\r\nTotal: 1e10\r\n", false,
         mapping({{"Qty", 20}, {"Total", 22}}),
         [](const OrderValues &o) {
             // A total of 1e10 over a quantity of 1e-300 would not fit a double, so the price is
             // left at 0 while the total stays.
             EXPECT_DOUBLE_EQ(o.price, 0);
             EXPECT_DOUBLE_EQ(o.total, 1e10);
         }},
        {"numbers too large or no numbers at all",
         "Qty: 1e999\r\nPrice: inf\r\nTotal: nan\r\nEst: -1e400\r\n", false,
         mapping({{"Qty", 20}, {"Price", 21}, {"Total", 22}, {"Est", 24}}),
         [](const OrderValues &o) {
             // Values that overflow, are infinite, or are not a number all become 0.
             EXPECT_DOUBLE_EQ(o.quantity, 0);
             EXPECT_DOUBLE_EQ(o.price, 0);
             EXPECT_DOUBLE_EQ(o.total, 0);
             EXPECT_DOUBLE_EQ(o.estQuantity, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The body goes straight from ParseOrderBody into applyOrderMapping, with no saved options
        // involved.
        c.check(applyOrderMapping(ParseOrderBody(c.body, ":", c.shopvane), c.rows));
    }
}

TEST(WebOrder, TheLongerDelimiterWinsWhenItComesLateEnough)
{
    // In these rows, "=>" at index 5 is chosen, while at index 1 it loses to ":". Passing the
    // shorter delimiter first changes nothing, and an empty alternative leaves the first one.
    EXPECT_EQ(chooseOrderDelimiter("Item => pen", ":", "=>"), "=>");
    EXPECT_EQ(chooseOrderDelimiter("a=>b: pen", ":", "=>"), ":"); // "=>" before position 5
    EXPECT_EQ(chooseOrderDelimiter("Item: pen", "=>", ":"), ":"); // roles swap by length
    EXPECT_EQ(chooseOrderDelimiter("Item: pen", ":", ""), ":");
}

TEST(WebOrder, OptionsFilesRoundTripUnderASafeName)
{
    test::TempHome home;
    // "@" becomes "_" and the leading path parts are dropped, so "../../etc/x@y" names "x_y" in
    // the program folder.
    EXPECT_EQ(orderOptionsFile("orders@shop.com"), programFile("orders_shop.com"));
    EXPECT_EQ(orderOptionsFile("../../etc/x@y"), programFile("x_y"));
    OrderOptions o;
    o.include = " Order ";
    o.delimiter = ":";
    o.altDelimiter = "=>";
    o.hasCategories = true;
    o.orderCategory = 1;
    o.companyCategory = 2;
    o.personCategory = 3;
    o.materialCategory = 4;
    o.rows = mapping({{"Qty", 20}, {"Name", 19}});
    o.rows.append({"", "", 0}); // the empty trailing row is not written
    ASSERT_TRUE(SaveOrderOptions(orderOptionsFile("orders@shop.com"), o).ok());
    const auto back = LoadOrderOptions(orderOptionsFile("orders@shop.com"));
    ASSERT_TRUE(back.has_value());
    // The include text comes back trimmed, and only the two filled rows return.
    EXPECT_EQ(back->include, "Order");
    EXPECT_EQ(back->altDelimiter, "=>");
    EXPECT_EQ(back->materialCategory, 4);
    ASSERT_EQ(back->rows.size(), 2);
    EXPECT_EQ(back->rows[1].label, "Name");
    EXPECT_EQ(back->rows[1].code, 19);
    // An address with no saved options gives no value rather than defaults.
    EXPECT_FALSE(LoadOrderOptions(orderOptionsFile("nobody@shop.com")).has_value());
}

class OrderImport : public test::MailDatabase
{
protected:
    void SetUp() override
    {
        MailDatabase::SetUp();
        OrderOptions o;
        o.delimiter = ":";
        o.include = "Order";
        o.rows = mapping({{"Customer", 5},
                          {"Supplier", 4},
                          {"Last name", 82},
                          {"ID", 23},
                          {"Product", 19},
                          {"Qty", 20},
                          {"Price", 21}});
        ASSERT_TRUE(SaveOrderOptions(orderOptionsFile("shop@x.com"), o).ok());
        m_rules.orderAddresses = {"Shop@X.com"};
        m_rules.materialCategory = 6;
    }
    Result<MessageOutcome> order(const QByteArray &body, const QByteArray &id,
                                 const QByteArray &subject = "Order 1")
    {
        EmailImporter importer(m_rules);
        return importBytes(importer, message("shop@x.com", "me@firm", subject, body, id));
    }
    ImportRules m_rules;
};

// A Customer row makes the order a sale, stored as quantity -2. A Supplier row is a purchase of
// +10 on the same material, so on hand ends at -2 + 10 = 8.
TEST_F(OrderImport, ACustomerOrderShipsAndASupplierOrderReceives)
{
    auto sold = order("Customer: O'Brien Ltd\r\nLast name: o'brien\r\nProduct: Blue pen\r\n"
                      "Qty: 2\r\nPrice: 3.5\r\n",
                      "o1");
    ASSERT_TRUE(sold.ok()) << sold.error().toStdString();
    // Here count() gives the company's key, which the material action must point to.
    const long obrien = count("select PKey from Company where CompanyName='O''Brien Ltd'");
    ASSERT_GT(obrien, 0);
    // The person's last name "o'brien" is stored as "O'brien", with a capital first letter and the
    // rest unchanged.
    EXPECT_EQ(count("select PersonTo from Document where MessageID='o1'"),
              count("select PKey from Person where LastName='O''brien'"));
    const auto move =
        rows("select Quantity, Price, Company, MaterialKey, DocumentKey from MaterialAction")
            .value(0);
    EXPECT_DOUBLE_EQ(move.value(0).toDouble(), -2);
    EXPECT_DOUBLE_EQ(move.value(1).toDouble(), 3.5);
    EXPECT_EQ(ToLong(move.value(2)), obrien);
    EXPECT_EQ(value("select MaterialName from Material where PKey=" + move.value(3).toString())
                  .toString(),
              "Blue pen");
    // The new material took category 6 from the rules.
    EXPECT_EQ(count("select Categories from Material"), 6);

    ASSERT_TRUE(
        order("Supplier: Pens Inc\r\nProduct: Blue pen\r\nQty: 10\r\nPrice: 3.5\r\n", "o2").ok());
    EXPECT_DOUBLE_EQ(
        value("select Quantity from MaterialAction where DocumentKey=(select PKey from "
              "Document where MessageID='o2')")
            .toDouble(),
        10);
    EXPECT_EQ(count("select count(*) from Material"), 1);
    EXPECT_DOUBLE_EQ(value("select OnHand from Material").toDouble(), 8);
}

// The order's ID 12 must not match '123' as a prefix, so Blue pen is found by name. Its IDs become
// "7,12" and its sales price takes the order's 2.5.
TEST_F(OrderImport, ProductIdsMatchWholeEntriesAndNewIdsAreAppended)
{
    run("insert into Material (MaterialName, MaterialID, SalesPrice) values ('Red pen', '123', 1), "
        "('Blue pen', '7', 2)");
    ASSERT_TRUE(
        order("Customer: A Ltd\r\nID: 12\r\nProduct: Blue pen\r\nQty: 1\r\nPrice: 2.5\r\n", "p1")
            .ok());
    EXPECT_EQ(value("select MaterialID from Material where MaterialName='Blue pen'").toString(),
              "7,12");
    EXPECT_DOUBLE_EQ(
        value("select SalesPrice from Material where MaterialName='Blue pen'").toDouble(), 2.5);
    EXPECT_EQ(value("select MaterialID from Material where MaterialName='Red pen'").toString(),
              "123");
    // The id now finds its material without a name.
    ASSERT_TRUE(order("Customer: A Ltd\r\nID: 12\r\nQty: 1\r\n", "p2").ok());
    // The key must be Blue pen's, even though this mail has no Product row.
    EXPECT_EQ(count("select MaterialKey from MaterialAction where DocumentKey=(select PKey from "
                    "Document where MessageID='p2')"),
              count("select PKey from Material where MaterialName='Blue pen'"));
}

// Without a prompt, the order is stored as a document and reported in pendingOrder, which holds
// the ID 55, but no material or movement is made.
TEST_F(OrderImport, AnOrderWithoutAProductNameIsListedWhenNobodyCanBeAsked)
{
    auto done = order("Customer: A Ltd\r\nID: 55\r\nQty: 1\r\n", "n1");
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(done->pendingOrder.contains("55"));
    EXPECT_EQ(count("select count(*) from Document"), 1);
    EXPECT_EQ(count("select count(*) from Material"), 0);
    EXPECT_EQ(count("select count(*) from MaterialAction"), 0);

    // Asked, the answer names the new material; an empty answer skips it.
    EmailImporter importer(m_rules);
    importer.setProductNamePrompt(
        [](const QString &) { return std::optional<QString>("Green pen"); });
    ASSERT_TRUE(importBytes(importer, message("shop@x.com", "me@firm", "Order 2",
                                              "ID: 56\r\nQty: 1\r\n", "n2"))
                    .ok());
    // The answered name becomes a material that carries the mail's ID 56.
    EXPECT_EQ(value("select MaterialID from Material where MaterialName='Green pen'").toString(),
              "56");
    importer.setProductNamePrompt([](const QString &) { return std::optional<QString>(""); });
    auto skipped =
        importBytes(importer, message("shop@x.com", "me@firm", "Order 3", "ID: 57\r\n", "n3"));
    ASSERT_TRUE(skipped.ok());
    // The empty answer makes no material and leaves pendingOrder empty.
    EXPECT_TRUE(skipped->pendingOrder.isEmpty());
    EXPECT_EQ(count("select count(*) from Material"), 1);
}

// The trigger makes every MaterialAction insert fail. The test expects the document, company and
// material written before it to be undone as well.
TEST_F(OrderImport, AnOrderThatFailsLeavesNothingBehind)
{
    run("create trigger refuse before insert on MaterialAction begin "
        "select raise(abort, 'database or disk is full'); end");
    ASSERT_FALSE(order("Customer: A Ltd\r\nProduct: Blue pen\r\nQty: 1\r\n", "f1").ok());
    EXPECT_EQ(count("select count(*) from Document"), 0);
    EXPECT_EQ(count("select count(*) from Company"), 0);
    EXPECT_EQ(count("select count(*) from Material"), 0);
}

TEST_F(OrderImport, AddressesCompareWithoutCaseAndUnreadableOptionsAreTold)
{
    const QByteArray body = "Customer: A Ltd\r\nProduct: Blue pen\r\nQty: 1\r\n";
    // Options an older version saved under the list's spelling, mail under another.
    QFile::remove(orderOptionsFile("shop@x.com"));
    OrderOptions o;
    o.delimiter = ":";
    o.include = "Order";
    o.rows = mapping({{"Customer", 5}, {"Product", 19}, {"Qty", 20}});
    ASSERT_TRUE(SaveOrderOptions(programFile("Shop_X.com"), o).ok());
    ASSERT_TRUE(order(body, "c1").ok());
    EXPECT_EQ(count("select count(*) from Company where CompanyName='A Ltd'"), 1);
    EXPECT_EQ(count("select count(*) from MaterialAction"), 1);

    // Saved again (the order tab), they live under one name only.
    ASSERT_TRUE(saveOrderOptionsOf("SHOP@x.COM", o).ok());
    // saveOrderOptionsOf writes the lower-case name and removes the other spelling.
    // existingOrderOptionsFile then finds it for any case of the address.
    EXPECT_TRUE(QFileInfo::exists(programFile("shop_x.com")));
    EXPECT_FALSE(QFileInfo::exists(programFile("Shop_X.com")));
    EXPECT_EQ(existingOrderOptionsFile("Shop@X.com"), programFile("shop_x.com"));

    // A listed sender without readable options is not imported as plain mail.
    QFile::remove(programFile("shop_x.com"));
    // With the file gone, the import fails with an error naming the address, instead of storing
    // plain mail.
    auto missing = order(body, "c2");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains("shop@x.com")) << missing.error().toStdString();
    // A folder now exists under the file's name, but it cannot be read as options.
    ASSERT_TRUE(QDir().mkdir(programFile("shop_x.com")));
    auto unreadable = order(body, "c3");
    ASSERT_FALSE(unreadable.ok());
    EXPECT_TRUE(unreadable.error().contains("cannot be read")) << unreadable.error().toStdString();
    // Neither failed mail left a document behind.
    EXPECT_EQ(count("select count(*) from Document where MessageID in ('c2', 'c3')"), 0);
}

// "Newsletter" lacks the include text, so the mail is stored as a document but no company is made.
TEST_F(OrderImport, OnlySubjectsWithTheTextAreOrders)
{
    ASSERT_TRUE(
        order("Customer: A Ltd\r\nProduct: Blue pen\r\nQty: 1\r\n", "s1", "Newsletter").ok());
    EXPECT_EQ(count("select count(*) from Company"), 0);
    EXPECT_EQ(count("select count(*) from Document"), 1);
}

} // namespace
