// One QApplication per test binary, created in a gtest environment so that tests discovered at
// build time never need a display.
#include "tests/support/qtenvironment.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new velmora::test::QtEnvironment<QApplication>(
        [] {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        },
        [] { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }));
    return RUN_ALL_TESTS();
}
