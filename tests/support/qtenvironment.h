#pragma once

// The gtest environment both test mains share: a private 0700 runtime folder, a pinned locale and
// one application object of the binary's kind, made before the first test and gone after the last.
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora::test {

template <class App> class QtEnvironment : public ::testing::Environment
{
public:
    explicit QtEnvironment(std::function<void()> prepare = {}, std::function<void()> ready = {})
        : m_prepare(std::move(prepare))
        , m_ready(std::move(ready))
    {}
    void SetUp() override
    {
        if (m_prepare) m_prepare();
        m_runtime = std::make_unique<QTemporaryDir>();
        QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_app = std::make_unique<App>(m_argc, m_argv);
        if (m_ready) m_ready();
    }
    void TearDown() override
    {
        m_app.reset();
        m_runtime.reset();
    }

private:
    int m_argc = 1;
    char m_arg0[14] = "velmora-test";
    char *m_argv[2] = {m_arg0, nullptr};
    std::function<void()> m_prepare;
    std::function<void()> m_ready;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<App> m_app;
};

} // namespace velmora::test
