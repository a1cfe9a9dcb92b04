#pragma once
// A small timed job the GUI manager runs once per frame until it reports itself finished: show or
// hide a glyph at a moment, slide it, blend an image's colour, show or close a window. Times count
// from the moment the action is queued, in seconds of the frame times the manager is given. The
// manager holds every queued action through a shared pointer; targets are plain pointers, and a
// dying target takes its actions out of the manager's list.

#include <cstdint>
#include <string>

class guiGlyph;

class guiActionBase
{
public:
    // Which parts of an action are set up.
    enum : std::int32_t
    {
        kVisibility = 0x1,
        kMove = 0x2,
        kColorFade = 0x80,
        kCloseWindow = 0x100,
        kShowWindow = 0x200,
    };

    guiActionBase() = default;
    guiActionBase(const guiActionBase&) = delete;
    guiActionBase& operator=(const guiActionBase&) = delete;
    virtual ~guiActionBase() = default;

    // The base counts the time.
    virtual void Update(float seconds) { m_Elapsed += seconds; }
    virtual bool IsFinished() const = 0;
    virtual const std::string& GetName() const { return m_Name; }
    virtual void SetName(std::string name) { m_Name = std::move(name); }
    // Whether the glyph is one the action acts on.
    virtual bool Targets(const guiGlyph* glyph) const { return false; }
    // The targets are dying: the action must not touch them again, even in an update that is
    // running now.
    virtual void ForgetTargets() {}

    std::int32_t GetFlags() const { return m_Flags; }
    float GetElapsed() const { return m_Elapsed; }

protected:
    std::int32_t m_Flags = 0;
    std::string m_Name;
    float m_Elapsed = 0.0f;
};
