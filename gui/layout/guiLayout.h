#pragma once
// Reading and writing whole layout files. A file starts with its form letter ('T' text, 'B'
// binary) and its version; the root record follows. Files are read once, in binary mode, into
// memory; the text reader treats a CR LF line end as text mode would. The first failure stops the
// read: what was built so far is kept and one line goes to the diagnostics sink.

#include "gui/layout/LayoutContext.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class guiGlyph;
class guiWindow;

namespace gui {

enum class LayoutForm
{
    Text,
    Binary,
};

// The version the writers put in every file: they always write every field.
inline constexpr const char* kLayoutVersionText = "1.11";
// Layout files larger than this are refused; the game's largest is a few kilobytes.
inline constexpr std::size_t kMaxLayoutBytes = 32u << 20;

struct LayoutResult
{
    // The root with a reference count of 0 (the caller takes it), or null. After a failure it is
    // the partial tree.
    guiGlyph* root = nullptr;
    // The whole root record was read with no failure.
    bool ok = false;
    LayoutForm form = LayoutForm::Text;
    // Only whitespace (text) or nothing at all (binary) follows the root record.
    bool endsClean = false;
    LayoutContext context;
};

// The file's bytes through the file manager (binary mode); false when it cannot be found or is
// larger than kMaxLayoutBytes (then tooLarge, when given, is set).
bool ReadLayoutFile(const std::string& path, std::vector<std::uint8_t>& bytes, bool* tooLarge = nullptr);
// What a failed ReadLayoutFile says of the file: that it cannot be opened, or the cap it passes.
std::string LayoutFileFailure(bool tooLarge);

// A whole file from its bytes; fileName names it in diagnostics. collect keeps the key words that
// differ from the writer's and the files records refer to, for a validating tool.
LayoutResult ReadLayout(std::span<const std::uint8_t> bytes, const std::string& fileName, bool collect = false);
// Fills an existing window from the file's root record (its section word or kind number is not
// checked); an unknown form letter leaves the window as it was. False after any failure, with the
// file, the failure and where it stood in failure when given.
bool ReadLayoutInto(guiWindow& window, std::span<const std::uint8_t> bytes, const std::string& fileName,
                    std::string* failure = nullptr);

// The file through the file manager.
LayoutResult LoadLayout(const std::string& path);
// failure, when given, is set as ReadLayoutInto sets it, and for a file larger than the cap; a file
// that is not found or cannot be opened leaves it empty (a screen left out of the data).
bool LoadLayoutInto(guiWindow& window, const std::string& path, std::string* failure = nullptr);

// The whole file: header, the root's kind tag and its record.
std::string WriteLayout(const guiGlyph& root, LayoutForm form);
// Replaces the file atomically; false when it could not be written.
bool SaveLayout(const guiGlyph& root, LayoutForm form, const std::string& path);

} // namespace gui
