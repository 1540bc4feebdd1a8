/*
 * Runs the settings tests in a TkApplication, offscreen unless the environment names another
 * platform.
 */
#include "shell/tk_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Must come before the application object, which reads the variable when it is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tk::TkApplication app(argc, argv);
    tk::setUpApplication(app);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
