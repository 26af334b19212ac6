/*
 * Tests where the main window appears. placeOnScreens keeps a wanted rectangle that still overlaps
 * some screen, and otherwise moves it onto the primary screen. firstStartGeometry gives a centred,
 * screen-filling size when no place is saved. MainWindow::load reads PlanMain's MainLeft, MainTop,
 * MainWidth and MainHeight from the settings file and passes them through the same rules.
 */
#include "app/mainplacement.h"
#include "app/mainwindow.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace velmora;

TEST(MainPlacement, APlaceOffEveryScreenMovesOntoThePrimaryOne)
{
    // Two screens side by side; the left one is primary and is also passed as the fallback.
    const QRect left(0, 0, 1920, 1040);
    const QRect right(1920, 0, 1280, 1000);
    // A wanted place that overlaps either screen is kept as it is. One that overlaps neither moves
    // to the primary's top-left with its size kept. A 2500x1200 place is also cut down to the
    // primary's 1920x1040.
    const struct
    {
        const char *name;
        QRect wanted;
        QRect expected;
    } cases[] = {
        {"on the first screen", {100, 80, 800, 600}, {100, 80, 800, 600}},
        {"on the second screen", {2000, 50, 800, 600}, {2000, 50, 800, 600}},
        {"partly off, still reachable", {-300, -20, 800, 600}, {-300, -20, 800, 600}},
        {"far to the left", {-66666667, 0, 800, 600}, {0, 0, 800, 600}},
        {"on a monitor removed since", {3300, 100, 900, 700}, {0, 0, 900, 700}},
        {"below everything, too big", {10, 5000, 2500, 1200}, {0, 0, 1920, 1040}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeOnScreens(c.wanted, {left, right}, left), c.expected);
    }
}

TEST(MainPlacement, TheFirstStartTakesMostOfTheScreenCentred)
{
    // On 1920x1040 the window takes 1632x884, which is 85% per side, centred at 144 and 78. An
    // 800x600 area is taken whole.
    EXPECT_EQ(firstStartGeometry(QRect(0, 0, 1920, 1040)), QRect(144, 78, 1632, 884));
    EXPECT_EQ(firstStartGeometry(QRect(0, 0, 800, 600)), QRect(0, 0, 800, 600));
    // QRect::center rounds down, so a 1280x1024 screen at x 1920 has its centre at (1920+3199)/2 =
    // 2559 and (0+1023)/2 = 511.
    EXPECT_EQ(firstStartGeometry(QRect(1920, 0, 1280, 1024)).center(), QPoint(2559, 511));
}

// The saved place as the main window reads it at start: "MainLeft=-1e9" opens on the screen.
TEST(MainPlacement, TheMainWindowOpensOnTheScreen)
{
    test::TempHome home;
    test::ScriptedPrompter prompter;
    const QString ini = settingsFile();
    // The sizes are in units of 15 per pixel, so 9000x6000 become the 600x400 checked below. The
    // left edge is far off every screen.
    ASSERT_TRUE(writeIniKeys(ini, "PlanMain",
                             {{"MainLeft", "-1e9"},
                              {"MainTop", "300"},
                              {"MainWidth", "9000"},
                              {"MainHeight", "6000"}})
                    .ok());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    MainWindow w(MainWindow::Hooks{});
    w.load();
    // Only the position is corrected; the window must overlap the primary screen's available area.
    EXPECT_TRUE(screen.intersects(w.geometry())) << w.geometry().x();
    EXPECT_EQ(w.geometry().size(), QSize(600, 400)) << "the size is kept";

    // Units of 15 per pixel turn 600 and 300 into a left of 40 and a top of 20.
    ASSERT_TRUE(WriteIni(ini, "PlanMain", "MainLeft", "600"));
    MainWindow again(MainWindow::Hooks{});
    again.load();
    EXPECT_EQ(again.geometry(), QRect(40, 20, 600, 400)) << "a place on the screen stays";
}
