#pragma once
// Safe replacement of a file the program writes (configuration, controls, players, screenshots):
// the bytes go to a temporary in the target's folder; Commit checks every write, flushes, syncs
// and renames it over the target. Any failure, an Abort, or destruction without Commit removes
// the temporary and leaves the original as it was. A target this process may not write (a file the
// player made read-only) is never replaced: Open fails. A target that is a symbolic link is replaced
// through the file the link names (the temporary goes beside that file), so the link stays.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace qw {

class SafeFile
{
public:
    enum class Mode
    {
        Replace,  // Commit replaces an existing target
        NoReplace // Commit succeeds only when the target does not exist yet (screenshots)
    };

    SafeFile();
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary next to path (resolved through the path resolver). False when it
    // cannot, or when the target is there and MayReplace says no; a file already open is aborted
    // first.
    bool Open(std::string_view path, Mode mode = Mode::Replace);
    bool IsOpen() const;
    // False once any write failed; later writes do nothing.
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // A stream buffer writing through this file (for archives and streams); its failures count as
    // write failures.
    std::streambuf* StreamBuf();
    bool Failed() const;

    // Flushes, syncs and renames; false (and the temporary removed) on any failure.
    bool Commit();
    void Abort();

    // The final path (after resolution) of the open file.
    const std::string& Path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether a save may replace the file at path (an already resolved path, links followed): true
// when nothing is there, or when this process may write the file by its effective ids and
// capabilities. A file the rename could replace but the player made read-only answers false.
bool MayReplace(const std::string& path);

// Writes a whole file safely in one go.
bool WriteFileSafely(std::string_view path, std::string_view content, SafeFile::Mode mode = SafeFile::Mode::Replace);

// Renames from to to only when to does not exist yet (moving a file aside never destroys an
// earlier one); false otherwise, with both names as they were.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

// Removes the temporaries a killed program left beside the file of path (and beside the file its
// link names): regular files named "." + name + "." + six letters or digits. Returns how many.
int RemoveStaleTemporaries(std::string_view path);

// Test hook: the nth write from now (1 = the next) of any SafeFile fails; 0 turns it off.
void FailSafeFileWrite(int nth);

} // namespace qw
