#include "TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests run with an event loop object so futures delivered to the main thread can be awaited.
int main(int argc, char** argv) {
    isolateTestProcess();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
