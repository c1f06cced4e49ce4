// The widget tests run in one application that draws offscreen and hands escaping exceptions to the
// program's handler, as the desktop program does.
#include "ui/main_window/exception_handler.h"

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    varno::ui::VarnoApplication application(argc, argv);
    // Closing a window under test must not end the application the other tests run in.
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
