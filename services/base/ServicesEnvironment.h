#pragma once
// The one object through which the services (sound above all) reach what lies above them: the GUI's
// click-sound switch and the application's list of window-message handlers. The application fills
// both as it starts (Brickfall::Init) and empties them as it goes; the services include nothing of
// the higher libraries. Nothing filled in is owned: each filler outlives its filling. An unfilled
// slot is its interface's do-nothing base. Single-threaded: filled and read on the main thread.

#include <cstdint>
#include <functional>

// The GUI's click sounds. This base switches nothing.
class IServicesGuiSound
{
public:
    virtual ~IServicesGuiSound() = default;
    // Switches the GUI's click sounds on or off.
    virtual void SetGuiSoundOn(bool on) {}
};

// The application's window-message handlers. This base drops every handler.
class IServicesMessages
{
public:
    using MessageHandler = std::function<void(std::uint32_t wParam, std::int32_t lParam)>;
    virtual ~IServicesMessages() = default;
    // Adds the handler to those the message runs, for as long as the application lives.
    virtual void AddMessageHandler(std::uint32_t messageId, MessageHandler handler) {}
};

class ServicesEnvironment
{
public:
    // The one environment.
    static ServicesEnvironment& Get();

    IServicesGuiSound& GuiSound() const;
    IServicesMessages& Messages() const;

    // Each puts its slot in (null puts the do-nothing base back).
    void SetGuiSound(IServicesGuiSound* guiSound) { guiSound_ = guiSound; }
    void SetMessages(IServicesMessages* messages) { messages_ = messages; }
    // Puts every default back.
    void Reset() { *this = ServicesEnvironment{}; }

private:
    IServicesGuiSound* guiSound_ = nullptr;
    IServicesMessages* messages_ = nullptr;
};
