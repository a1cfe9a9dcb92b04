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

    explicit LayoutContext(std::string fileName = {}) : m_FileName(std::move(fileName)) {}

    float Version() const { return m_Version; }
    void SetVersion(float version) { m_Version = version; }
    const std::string& FileName() const { return m_FileName; }

    int Depth() const { return m_Depth; }
    // A nested load starts at the depth of the record that asked for it, so nesting through
    // files counts towards the cap too.
    void StartAtDepth(int depth) { m_Depth = depth; }
    // False (and the read failed) when the record would lie deeper than kMaxDepth.
    bool EnterRecord();
    void LeaveRecord() { --m_Depth; }

    bool Failed() const { return m_Failed; }
    // Keeps the first failure only: later ones follow from it. where is "line n" or "byte n".
    void Fail(std::string reason, std::string where);
    const std::string& Reason() const { return m_Reason; }
    const std::string& Where() const { return m_Where; }

    // Checks for a validating tool: key words that differ from the ones the writer writes, and
    // the files that records refer to. Off unless asked for, so a plain load keeps nothing.
    struct KeyMismatch
    {
        std::size_t line = 0;
        std::string expected;
        std::string found;
    };
    void SetCollecting(bool on) { m_Collecting = on; }
    bool Collecting() const { return m_Collecting; }
    void NoteKeyMismatch(std::size_t line, std::string expected, std::string found);
    // A record names another file it will load (an image, a nested layout).
    void NoteReference(std::string file);
    const std::vector<KeyMismatch>& KeyMismatches() const { return m_KeyMismatches; }
    const std::vector<std::string>& References() const { return m_References; }

private:
    std::string m_FileName;
    float m_Version = 0.0f;
    int m_Depth = 0;
    bool m_Failed = false;
    std::string m_Reason;
    std::string m_Where;
    bool m_Collecting = false;
    std::vector<KeyMismatch> m_KeyMismatches;
    std::vector<std::string> m_References;
};

} // namespace gui
