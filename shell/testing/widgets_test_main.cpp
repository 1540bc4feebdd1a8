// Widget tests run on the offscreen platform under the program's own application object.
#include "shell/tk_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    return RUN_ALL_TESTS();
}
