#pragma once
// The state of one layout read: the file's version (every version gate asks it), the nesting
// depth, the file name for diagnostics and the first failure. A nested load (a proxy's file) gets
// its own context, so it never disturbs the version of the file around it.

#include <cstddef>
#include <string>
#include <vector>

namespace gui {

class LayoutContext
{
public:
    // Records deeper than this are refused; the root is depth 1.
    static constexpr int kMaxDepth = 32;

    explicit LayoutContext(std::string fileName = {}) : fileName_(std::move(fileName)) {}

    float Version() const { return version_; }
    void SetVersion(float version) { version_ = version; }
    const std::string& FileName() const { return fileName_; }

    int Depth() const { return depth_; }
    // A nested load starts at the depth of the record that asked for it, so nesting through
    // files counts towards the cap too.
    void StartAtDepth(int depth) { depth_ = depth; }
    // False (and the read failed) when the record would lie deeper than kMaxDepth.
    bool EnterRecord();
    void LeaveRecord() { --depth_; }

    bool Failed() const { return failed_; }
    // Keeps the first failure only: later ones follow from it. where is "line n" or "byte n".
    void Fail(std::string reason, std::string where);
    const std::string& Reason() const { return reason_; }
    const std::string& Where() const { return where_; }

    // Checks for a validating tool: key words that differ from the ones the writer writes, and
    // the files that records refer to. Off unless asked for, so a plain load keeps nothing.
    struct KeyMismatch
    {
        std::size_t line = 0;
        std::string expected;
        std::string found;
    };
    void SetCollecting(bool on) { collecting_ = on; }
    bool Collecting() const { return collecting_; }
    void NoteKeyMismatch(std::size_t line, std::string expected, std::string found);
    // A record names another file it will load (an image, a nested layout).
    void NoteReference(std::string file);
    const std::vector<KeyMismatch>& KeyMismatches() const { return keyMismatches_; }
    const std::vector<std::string>& References() const { return references_; }

private:
    std::string fileName_;
    float version_ = 0.0f;
    int depth_ = 0;
    bool failed_ = false;
    std::string reason_;
    std::string where_;
    bool collecting_ = false;
    std::vector<KeyMismatch> keyMismatches_;
    std::vector<std::string> references_;
};

} // namespace gui
