// GUI tests run the real windows on the offscreen platform; one application object for the whole run,
// the program's own, so that exceptions reaching the event loop are handled as in the program.
#include <gtest/gtest.h>

#include "gui/main/application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
