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

    // Files larger than this are not parsed: no controls file is anywhere near it.
    static constexpr std::size_t MAX_FILE_SIZE = 4 * 1024 * 1024;

    // Replaces the list with the bindings of the file (several top-level "Control" elements), in
    // file order. A missing or empty file gives an empty list. A file that cannot be parsed also
    // gives an empty list; it is reported, and copied to "<path>.bad" before the first save over it,
    // so the player's bindings are not lost.
    void LoadControls(std::string_view path);
    // Writes every binding, in list order, atomically. False, and the old file as it was, on failure.
    bool SaveControls(std::string_view path);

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
    bool BackUpUnreadableFile(const std::string& target);

    List controls_;
    // The file that could not be parsed and is not yet backed up (resolved path); empty when none.
    std::string unreadableFile_;
};

} // namespace qw
