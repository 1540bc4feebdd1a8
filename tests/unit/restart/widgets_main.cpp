/*
 * Runs the restart tests inside a QApplication with the program's own setup.
 */
#include "shell/tk_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    tk::setUpApplication(app);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
