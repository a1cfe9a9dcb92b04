/*
 * Routes every diagnostic through one process-wide SinkState. DebugOutput copies text to stderr
 * unless that copy is turned off, to the log file when one is open, and to the innermost
 * DiagnosticsCapture. Message boxes are first recorded for a capture, then handed to the installed
 * presenter. When the run is headless or the presenter declines, the box becomes a logged line and
 * a question keeps its answer. ReportAssetOnce keeps a set of folded file names, so each asset is
 * written once until ForgetReportedAssets clears the set.
 */
#include "services/base/qwDiagnostics.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

namespace qw {

namespace {

// Fuzz runs feed the readers millions of broken inputs; writing each complaint to the terminal
// would cost more than the parsing itself, so they turn the terminal copy off.
bool TerminalCopyWanted()
{
    const char* v = std::getenv("BRICKFALL_DEBUG_STDERR");
    // Only the exact value "0" turns the terminal copy off; an unset variable or any other value
    // keeps it.
    return !(v && std::string_view(v) == "0");
}

struct SinkState
{
    bool toTerminal = TerminalCopyWanted();
    std::ofstream log;
    MessageBoxPresenter presenter;
    // The innermost live capture; each capture remembers the one it replaced and restores it in
    // its destructor, so captures must end in reverse order.
    DiagnosticsCapture* capture = nullptr;
};

// Never destroyed: the managers' destructors report through it, and they may run from exit
// handlers after this function's statics would be gone.
SinkState& State()
{
    static auto* state = new SinkState();
    return *state;
}

} // namespace

void RecordBox(std::string_view text, std::string_view caption, bool yesNo, BoxIcon icon)
{
    if (DiagnosticsCapture* c = State().capture)
        c->boxes.push_back({std::string(text), std::string(caption), yesNo, icon});
}

DiagnosticsCapture::DiagnosticsCapture() : previous_(State().capture)
{
    State().capture = this;
}

DiagnosticsCapture::~DiagnosticsCapture()
{
    State().capture = previous_;
}

void DebugOutput(std::string_view text)
{
    SinkState& s = State();
    if (s.toTerminal) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    if (s.log.is_open()) {
        s.log.write(text.data(), static_cast<std::streamsize>(text.size()));
        s.log.flush();
    }
    if (s.capture)
        s.capture->output.append(text);
}

void DebugPrintf(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // vsnprintf consumes args, so copy is kept for a second pass when the text does not fit: a
    // 600-character result returns n=600, not below 512, so big gets 601 bytes for the terminator
    // and is trimmed back to 600.
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        va_end(copy);
        DebugOutput(std::string_view(small, static_cast<std::size_t>(n)));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    big.resize(static_cast<std::size_t>(n));
    DebugOutput(big);
}

void SetDebugLogFile(const std::string& path)
{
    SinkState& s = State();
    if (s.log.is_open())
        s.log.close();
    if (!path.empty())
        s.log.open(path, std::ios::app | std::ios::binary);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    State().presenter = std::move(presenter);
}

namespace {

std::set<std::string>& ReportedAssets()
{
    static std::set<std::string> reported;
    return reported;
}

} // namespace

void ReportAssetOnce(std::string_view file, std::string_view line)
{
    ReportAssetOnce(file, [line] { return std::string(line); });
}

void ReportAssetOnce(std::string_view file, const std::function<std::string()>& makeLine)
{
    std::string key(file);
    for (char& c : key)
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ReportedAssets().insert(std::move(key)).second)
        DebugOutput(makeLine());
}

void ForgetReportedAssets()
{
    ReportedAssets().clear();
}

bool IsHeadless()
{
    const char* v = std::getenv("BRICKFALL_HEADLESS");
    return v && *v && std::string_view(v) != "0";
}

namespace {

bool Present(std::string_view text, std::string_view caption, bool yesNo, BoxIcon icon, bool& answer)
{
    RecordBox(text, caption, yesNo, icon);
    SinkState& s = State();
    // A presenter returning true has shown the box and set answer; on false, or when headless, the
    // box is logged instead.
    if (!IsHeadless() && s.presenter && s.presenter(text, caption, yesNo, icon, answer))
        return true;
    std::string line = "[MessageBox] ";
    line.append(caption);
    line.append(": ");
    line.append(text);
    if (yesNo)
        line.append(answer ? " -> Yes (default)" : " -> No (default)");
    line.push_back('\n');
    DebugOutput(line);
    return false;
}

} // namespace

void ShowMessageBox(std::string_view text, std::string_view caption, BoxIcon icon)
{
    bool unused = true;
    Present(text, caption, false, icon, unused);
}

bool AskYesNo(std::string_view text, std::string_view caption, bool defaultAnswer)
{
    bool answer = defaultAnswer;
    // The result of Present is not needed: answer holds either the presenter's choice or the
    // default.
    Present(text, caption, true, BoxIcon::Warning, answer);
    return answer;
}

} // namespace qw
