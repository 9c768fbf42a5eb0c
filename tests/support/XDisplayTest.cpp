// The window tests' aids themselves, where they can be tried without a
// display of their own.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtGlobal>

#include "support/XDisplay.h"

// A click that cannot learn whether another client holds the pointer would
// go ahead without waiting: the test fails instead, and says why.
TEST(XDisplay, NoXServerToAskFailsTheTest)
{
    qputenv("DISPLAY", "not-a-display");
    EXPECT_FALSE(PointerHeldElsewhere().has_value());
    EXPECT_FATAL_FAILURE(WaitForFreePointer(), "cannot ask the X server of DISPLAY=not-a-display");
}
