// One QCoreApplication per core-only test binary: no display and no GUI library needed.
#include "tests/support/qtenvironment.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new velmora::test::QtEnvironment<QCoreApplication>);
    return RUN_ALL_TESTS();
}
