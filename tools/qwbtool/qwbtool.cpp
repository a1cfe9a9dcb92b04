// qwbtool: converts GUI layout files between their text and binary forms, prints their record
// tree and checks them. It knows the layout factory only, never a kind.
//
//   qwbtool [--root DIR]... [--screen WxH] to-text IN OUT
//   qwbtool [--root DIR]... [--screen WxH] to-binary IN OUT
//   qwbtool [--root DIR]... [--screen WxH] dump IN
//   qwbtool [--root DIR]... [--screen WxH] validate IN
//
// Files are found through the game's file manager (each --root is a search folder); the screen
// size (800x600 unless given) is what relative coordinates resolve against.

#include "gui/core/guiGlyph.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/guiLayout.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/files/qwFileManager.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Prints usage to standard error and returns 2; when `main` calls it for a bad command, the return
// value is dropped because `status` is already 2.
int Usage()
{
    std::fprintf(stderr, "usage: qwbtool [--root DIR]... [--screen WxH] (to-text IN OUT | to-binary IN OUT | dump IN | "
                         "validate IN)\n");
    return 2;
}

// The window the null device asks about; it has the screen's size.
class ToolWindow final : public gfx::WindowHost
{
public:
    // Both the client and desktop rectangles report the screen size at (0, 0); style and position
    // changes are ignored.
    ToolWindow(int w, int h) : w_(w), h_(h) {}
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, w_, h_}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, w_, h_}; }

private:
    int w_, h_;
};

// Splits at the first 'x', and each side must be parsed whole as a positive integer no larger than
// 16384: "1024x768" gives 1024 and 768, while "800x600x2" fails because "600x2" is not consumed
// whole, and "-5x5" fails the positivity check.
bool ParseScreen(std::string_view text, int& w, int& h)
{
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    const auto a = std::from_chars(text.data(), text.data() + x, w);
    const auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    return a.ec == std::errc() && a.ptr == text.data() + x && b.ec == std::errc() &&
           b.ptr == text.data() + text.size() && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// Gives four fields: x and y through the layout writer's float format, each followed by its
// relative flag printed as an integer.
std::string CoordText(const guiCoord& c)
{
    return gui::TextWriter::FormatFloat(c.x) + ' ' + std::to_string(c.xRelative) + ' ' +
           gui::TextWriter::FormatFloat(c.y) + ' ' + std::to_string(c.yRelative);
}

// Indents by two spaces per depth through "%*s", and recurses only into children whose `IsSaved`
// is true, so unsaved children and their subtrees are left out.
void Dump(const guiGlyph& glyph, int depth)
{
    std::printf("%*s%s Name=\"%s\" ID=%d Position=(%s) Size=(%s) Visible=%s ClipMode=%d\n", depth * 2, "",
                glyph.GetTypeName().c_str(), glyph.GetName().c_str(), glyph.GetID(),
                CoordText(glyph.GetPosition()).c_str(), CoordText(glyph.GetSize()).c_str(),
                glyph.IsVisible() ? "true" : "false", glyph.GetClipMode());
    for (std::size_t i = 0; i < glyph.GetChildCount(); ++i)
        if (glyph.GetChild(i)->IsSaved())
            Dump(*glyph.GetChild(i), depth + 1);
}

// True when the file manager can open the name through its search folders.
bool Exists(const std::string& name)
{
    qwManagedStream stream;
    return qwFileManager::GetInstance()->Open(stream, name, true);
}

// Holds the parse result together with its root kept in a `qwRefPtr`; `opened` is false when the
// file's bytes could not be read, and `result` is then left unset.
struct Input
{
    gui::LayoutResult result;
    qwRefPtr<guiGlyph> root;
    bool opened = false;
};

// On a read failure, prints the reason (chosen by `tooLarge`) and returns with `opened` false;
// `collect` is true only for `validate`.
std::unique_ptr<Input> Read(const std::string& path, bool collect)
{
    auto in = std::make_unique<Input>();
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
    in->opened = gui::ReadLayoutFile(path, bytes, &tooLarge);
    if (!in->opened) {
        std::fprintf(stderr, "qwbtool: %s: %s\n", path.c_str(), gui::LayoutFileFailure(tooLarge).c_str());
        return in;
    }
    in->result = gui::ReadLayout(bytes, path, collect);
    in->root = in->result.root;
    return in;
}

// Returns 1 when the input cannot be read or parsed, or when the output cannot be written.
int Convert(const std::string& from, const std::string& to, gui::LayoutForm form)
{
    const auto in = Read(from, false);
    if (!in->opened)
        return 1;
    if (!in->result.ok || !in->root) {
        std::fprintf(stderr, "qwbtool: %s: not converted: %s at %s\n", from.c_str(),
                     in->result.context.Reason().c_str(), in->result.context.Where().c_str());
        return 1;
    }
    // A rename replaces a file whatever its mode: one nobody may write is refused as unwritable.
    std::error_code ec;
    // A missing target, or a status error, does not count as read-only; either case is left to
    // `SaveLayout` to succeed or fail.
    const std::filesystem::file_status target = std::filesystem::status(to, ec);
    using std::filesystem::perms;
    // Read-only only when no write bit is set for owner, group or others: mode 0444 is refused,
    // while 0644 is allowed.
    const bool readOnly =
        !ec && std::filesystem::exists(target) &&
        (target.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
    if (readOnly || !gui::SaveLayout(*in->root, form, to)) {
        std::fprintf(stderr, "qwbtool: %s: cannot be written\n", to.c_str());
        return 1;
    }
    return 0;
}

// Prints whatever root was built even when parsing failed; the exit status follows only
// `result.ok`.
int DumpFile(const std::string& path)
{
    const auto in = Read(path, false);
    if (in->root)
        Dump(*in->root, 0);
    return in->result.ok ? 0 : 1;
}

// Key mismatches and missing references are printed as warnings first, whatever the outcome; only
// a parse failure or data after the root record gives exit status 1, so warnings alone still end
// with "ok" and 0.
int Validate(const std::string& path)
{
    const auto in = Read(path, true);
    if (!in->opened)
        return 1;
    const gui::LayoutContext& context = in->result.context;
    for (const auto& m : context.KeyMismatches())
        std::printf("%s: warning: line %zu: key \"%s\" where the writer writes \"%s\"\n", path.c_str(), m.line,
                    m.found.c_str(), m.expected.c_str());
    for (const std::string& ref : context.References())
        if (!Exists(ref))
            std::printf("%s: warning: referenced file \"%s\" cannot be found\n", path.c_str(), ref.c_str());
    if (!in->result.ok) {
        std::printf("%s: error: %s at %s\n", path.c_str(), context.Reason().c_str(), context.Where().c_str());
        return 1;
    }
    if (!in->result.endsClean) {
        std::printf("%s: error: data follows the root record\n", path.c_str());
        return 1;
    }
    std::printf("%s: ok\n", path.c_str());
    return 0;
}

} // namespace

// Options are read only until the first argument that is not `--root` or `--screen` followed by a
// value; so a trailing "--root" with no value becomes the command and leads to usage.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int width = 800, height = 600;
    std::vector<std::string> roots;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--root" && i + 1 < args.size())
            roots.push_back(args[++i]);
        else if (args[i] == "--screen" && i + 1 < args.size()) {
            if (!ParseScreen(args[++i], width, height))
                return Usage();
        } else
            break;
    }
    // The consumed options are dropped so that `args[0]` is the command and the rest are its
    // files.
    args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));
    if (args.empty())
        return Usage();

    // Search folders are added before the renderer starts and before any file is read.
    for (const std::string& root : roots)
        qwFileManager::GetInstance()->AddSearchPath(root);
    gfx::null::Install(gfx::null::DefaultProfile());
    ToolWindow window(width, height);
    auto graphics = std::make_unique<qwGraphicsManager>();
    qwGraphicsManager::Settings settings;
    settings.FS3DDisplayWidth = static_cast<std::uint32_t>(width);
    settings.FS3DDisplayHeight = static_cast<std::uint32_t>(height);
    if (!graphics->Initialize(&window, nullptr, &settings, false)) {
        std::fprintf(stderr, "qwbtool: the null renderer did not start\n");
        return 1;
    }

    // Status stays 2 for an unknown command or a wrong number of files.
    int status = 2;
    const std::string& command = args[0];
    if ((command == "to-text" || command == "to-binary") && args.size() == 3)
        status = Convert(args[1], args[2], command == "to-text" ? gui::LayoutForm::Text : gui::LayoutForm::Binary);
    else if (command == "dump" && args.size() == 2)
        status = DumpFile(args[1]);
    else if (command == "validate" && args.size() == 2)
        status = Validate(args[1]);
    else
        Usage();
    // Every path after a successful start releases the renderer before deleting the file manager
    // singleton; the early return on a failed start skips both.
    graphics.reset();
    delete qwFileManager::GetInstance();
    return status;
}
