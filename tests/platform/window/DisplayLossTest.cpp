// Kept apart from the SDL tests: Xlib's header defines names (Window, None, Bool) that collide
// with theirs.

#include "platform/window/Window.h"

#include <gtest/gtest.h>
// After the test framework, whose own "None" the header's macro would rename.
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The connection to the server gone under a program that still talks to it: the program ends
// through the display-loss handler with its line and code.
TEST(DisplayLoss, AGoneServerEndsTheProgramThroughTheHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Display* display = XOpenDisplay(nullptr);
            if (!display)
                std::_Exit(50);
            window::InstallDisplayLossHandler();
            shutdown(ConnectionNumber(display), SHUT_RDWR);
            for (int i = 0; i < 1000; ++i) {
                XNoOp(display);
                XSync(display, False);
            }
            std::_Exit(51);
        },
        testing::ExitedWithCode(1), "display connection is lost");
}

// Which of reading or writing first meets the gone server is a race. A write that meets it must
// fail, so that the handler above runs, rather than kill the program with SIGPIPE first.
TEST(DisplayLoss, AWriteToAGonePeerFailsInsteadOfKillingTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            window::InstallDisplayLossHandler();
            int fds[2];
            if (pipe(fds) != 0)
                std::_Exit(50);
            close(fds[0]);
            const char byte = 0;
            const bool refused = write(fds[1], &byte, 1) < 0 && errno == EPIPE;
            std::_Exit(refused ? 7 : 51);
        },
        testing::ExitedWithCode(7), "");
}

} // namespace
