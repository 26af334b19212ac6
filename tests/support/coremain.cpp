// One QCoreApplication per core-only test binary, created in a gtest environment; each binary
// gets its own 0700 runtime folder.
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

int g_argc = 1;
char g_arg0[] = "velmora-test";
char *g_argv[] = {g_arg0, nullptr};

class QtEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_app = std::make_unique<QCoreApplication>(g_argc, g_argv);
    }
    void TearDown() override
    {
        m_app.reset();
        m_runtime.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QCoreApplication> m_app;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return RUN_ALL_TESTS();
}
