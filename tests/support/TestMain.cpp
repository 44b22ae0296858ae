// Test entry: one QApplication for the whole binary, so widget tests can
// build real forms on the offscreen platform. A test binary that needs the
// program's own application object defines MakeTestApplication.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

__attribute__((weak)) std::unique_ptr<QApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::unique_ptr<QApplication> app = MakeTestApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
