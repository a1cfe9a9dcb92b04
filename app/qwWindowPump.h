#pragma once
// The application's message loop fed from the real window: the window layer's events become the
// application's window messages.

#include "app/qwApp.h"

class qwWindowPump : public qwMessagePump
{
public:
    // Both outlive the pump.
    qwWindowPump(qwApp& app, window::Window& window) : app_(app), window_(window) {}

    bool Peek(qwAppMessage& message) override;
    void Wait(int milliseconds) override;
    void ShowCursor(bool show) override;

private:
    qwApp& app_;
    window::Window& window_;
};
