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

// A window destroyed by another client while the program still draws into it: the next request
// on it fails with BadWindow, and the program ends through the handler with its line and code.
TEST(DisplayLoss, AWindowDestroyedByAnotherClientEndsTheProgramThroughTheHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Display* display = XOpenDisplay(nullptr);
            Display* other = XOpenDisplay(nullptr);
            if (!display || !other)
                std::_Exit(50);
            window::InstallDisplayLossHandler();
            const ::Window ours = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
            XMapWindow(display, ours);
            XSync(display, False);
            XDestroyWindow(other, ours);
            XSync(other, False);
            XClearWindow(display, ours);
            XSync(display, False);
            std::_Exit(51);
        },
        testing::ExitedWithCode(1), "display connection is lost: the game's window is gone \\(BadWindow on 0x");
}

int g_otherErrors = 0;

int CountError(Display*, XErrorEvent*)
{
    ++g_otherErrors;
    return 0;
}

// An error on anything but a window (here an atom that does not exist) is not a lost window: it
// goes on to the handler that was there before, and the program runs on.
TEST(DisplayLoss, OtherErrorsGoToTheHandlerBefore)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Display* display = XOpenDisplay(nullptr);
            if (!display)
                std::_Exit(50);
            XSetErrorHandler(CountError);
            window::InstallDisplayLossHandler();
            window::InstallDisplayLossHandler();
            XFree(XGetAtomName(display, 0x7FFFFFF));
            XSync(display, False);
            std::_Exit(g_otherErrors == 1 ? 7 : 51);
        },
        testing::ExitedWithCode(7), "");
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
