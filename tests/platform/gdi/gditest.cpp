/*
 * Creates one QGuiApplication for the whole test run, unless one already exists, and hands out
 * paths inside a single temporary folder that all tests share.
 */
#include "gditest.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// Text needs a GUI application (offscreen under CTest).
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // These are static because the application keeps using argc and argv after its constructor
        // returns.
        static int argc = 1;
        static char arg0[] = "test_gdi";
        static char* argv[] = {arg0, nullptr};
        if (!QCoreApplication::instance())
            m_app = new QGuiApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QGuiApplication* m_app = nullptr;
};

const bool registered = (::testing::AddGlobalTestEnvironment(new GuiEnvironment), true);

} // namespace

std::string TempPath(const char* name)
{
    static QTemporaryDir dir;
    return QDir(dir.path()).filePath(QString::fromUtf8(name)).toStdString();
}
