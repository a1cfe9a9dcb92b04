#pragma once
// The player's control bindings: for each vehicle section ("Common", or a vehicle kind's class name)
// and control name, the input that drives it. Read from the controls file at start-up, completed
// from the built-in defaults, edited by the options screen, looked up by every vehicle when it
// wires its commands, and written back at shut-down. The application object owns the one instance.

#include "services/control/qwInput.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qw {

struct Control
{
    std::string vehicle; // section
    std::string name;    // the name the vehicle registers its output under
    Input input;
};

class ControlBindings
{
public:
    using List = std::vector<std::shared_ptr<Control>>;

    // Files larger than this are not parsed; the writer refuses to write one.
    static constexpr std::size_t MAX_FILE_SIZE = 4 * 1024 * 1024;

    // Replaces the list with the bindings of the file (several top-level "Control" elements), in
    // file order. A missing or empty file gives an empty list. A file that exists but is not ours
    // to rewrite gives one diagnostic line and is never overwritten: one that cannot be read or
    // parsed (the list stays empty), or one holding other top-level elements than "Control" (its
    // top-level bindings still load) is moved aside to "<path>.bad" by the next save, and one that
    // is not a regular file (a folder, a FIFO) is left where it is and not saved over.
    void LoadControls(std::string_view path);
    // Writes every binding, in list order, one compact "Control" element per line, atomically. A
    // link is replaced through its target. False, and the old file as it was, on failure, when
    // the text would pass MAX_FILE_SIZE, or when the old file cannot be moved aside; why (when
    // given) then says why in a few words.
    bool SaveControls(std::string_view path, std::string* why = nullptr);

    // The text SaveControls writes; false when it would pass MAX_FILE_SIZE.
    bool FormatControls(std::string& text) const;

    // Appends a binding only when the pair has none yet.
    void AddDefaultControl(const std::string& vehicle, const std::string& name, const Input& input);
    // Fills in every pair of the default table that the list lacks, in table order.
    void AddDefaultControls();
    // Sets the first binding of the pair, or appends one.
    void SetControl(const std::string& vehicle, const std::string& name, const Input& input);
    // The input of the first binding of the pair; all zero (unbound) when there is none.
    Input GetControl(std::string_view vehicle, std::string_view name) const;
    // Every binding, in stored order.
    const List& GetControls() const { return controls_; }
    // Empties the list (at shut-down, after the last save).
    void Clear() { controls_.clear(); }

private:
    Control* Find(std::string_view vehicle, std::string_view name) const;

    // What the next save must do about the file that was loaded.
    enum class Keep
    {
        Nothing,  // ours to replace
        SetAside, // move it to "<path>.bad" first
        LeaveAlone,
    };

    List controls_;
    // The file the last load found (resolved path) when it must be kept; empty when none.
    std::string keptFile_;
    Keep keep_ = Keep::Nothing;
};

} // namespace qw
