#include "core/database.h"
#include "testdb.h"
#include "tests/support/readonlyfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

// A shared (WAL) database in a folder the program cannot write: the message says that the
// folder must be writable, and claims no save.
TEST(Database, AFolderItCannotWriteIsNamedAndNoSaveIsClaimed)
{
    test::TempHome home;
    const QString folder = home.file("shared");
    test::ReadOnlyFolder readOnly(folder);
    if (!readOnly.usable()) GTEST_SKIP() << "no read-only folder can be made here";
    const QString path = folder + "/plandb.mdb";
    ASSERT_TRUE(Database::create(path, QString::fromUtf8(test::kTestSchema)).ok());
    ASSERT_TRUE(readOnly.makeReadOnly());

    auto opened = Database::open(path);
    ASSERT_FALSE(opened.ok());
    const QString message = opened.error();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains("\"" + folder + "\" is not writable")) << message.toStdString();
    EXPECT_FALSE(message.contains("saved")) << message.toStdString();
}
