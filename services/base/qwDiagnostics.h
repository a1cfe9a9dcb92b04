#pragma once
// The program's one diagnostics sink: the "debugger output" (stderr, and a log file when one is
// set) and the native message boxes. The box itself is drawn by whoever installs a presenter
// (the window layer); with BRICKFALL_HEADLESS set, or no presenter, or no display, a box is logged
// and a question answers its stated default, so nothing ever blocks a headless run.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qw {

// Writes text as it stands; callers put their own line breaks, as the program always did.
void DebugOutput(std::string_view text);
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Also appends every debugger-output text to this file; an empty path stops the copy.
void SetDebugLogFile(const std::string& path);

// The symbol a box shows beside its text.
enum class BoxIcon
{
    Information,
    Warning,
};

// An "OK" box.
void ShowMessageBox(std::string_view text, std::string_view caption, BoxIcon icon = BoxIcon::Information);
// A Yes/No box with the warning symbol; answers defaultAnswer when no box can be shown.
bool AskYesNo(std::string_view text, std::string_view caption, bool defaultAnswer);

// Shows a box for real. Returns false when it could not (no display); answer is set for Yes/No.
using MessageBoxPresenter =
    std::function<bool(std::string_view text, std::string_view caption, bool yesNo, BoxIcon icon, bool& answer)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// True when BRICKFALL_HEADLESS is set to anything but "" or "0".
bool IsHeadless();

// A file the program goes on without (a texture, a model, a placement map): the line, which names
// the file and the cause, is written the first time that file is reported and not again until
// ForgetReportedAssets, so a texture that a hundred trees ask for is named once. Names are compared
// with either separator and any letter case.
void ReportAssetOnce(std::string_view file, std::string_view line);
// The same with the line made only when it is written, for a cause that takes disk reads to find:
// a file reported already costs a name lookup.
void ReportAssetOnce(std::string_view file, const std::function<std::string()>& makeLine);
// A jobsite begins to load: its missing files are named again.
void ForgetReportedAssets();

// Records everything the sink receives while it lives (tests). Captures nest; the innermost
// records, and output still goes to stderr.
class DiagnosticsCapture
{
public:
    DiagnosticsCapture();
    ~DiagnosticsCapture();
    DiagnosticsCapture(const DiagnosticsCapture&) = delete;
    DiagnosticsCapture& operator=(const DiagnosticsCapture&) = delete;

    struct Box
    {
        std::string text;
        std::string caption;
        bool yesNo = false;
        BoxIcon icon = BoxIcon::Information;
    };

    std::string output;
    std::vector<Box> boxes;

private:
    DiagnosticsCapture* previous_ = nullptr;
    friend void DebugOutput(std::string_view);
    friend void RecordBox(std::string_view, std::string_view, bool, BoxIcon);
};

} // namespace qw
