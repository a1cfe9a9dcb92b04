#include "gui/layout/guiLayout.h"

#include "gui/core/guiCreator.h"
#include "gui/core/guiGlyph.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/windows/guiWindow.h"
#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "services/files/qwFileManager.h"

#include <algorithm>
#include <cctype>
#include <istream>

namespace gui {

namespace {

// The file, the failure and where it stood: "common\\main.qwb: <reason> at byte 0".
std::string Describe(const LayoutContext& context)
{
    return context.FileName() + ": " + context.Reason() + " at " + context.Where();
}

void Report(const LayoutContext& context)
{
    qw::DebugOutput("[ guiManager::LoadLayout ] : " + Describe(context) + "\n");
}

// Reads the form letter and the version; 0 when the header is unusable (and the read failed).
int ReadHeader(TextReader& header)
{
    const int form = header.ReadFormLetter();
    if (form != 'T' && form != 'B') {
        header.Fail("the file starts with neither 'T' nor 'B'");
        return 0;
    }
    float version = 0.0f;
    if (!header.ReadVersion(version))
        return 0;
    header.Context().SetVersion(version);
    if (form == 'B' && !header.SkipByte())
        return 0;
    return form;
}

// The files being read right now, innermost last. A layout may load another while it is read (a
// proxy's file): a file that, directly or through others, names itself is refused instead of
// loading without end, and a nested read starts at the depth of the record that asked for it.
class LoadScope
{
public:
    LoadScope(const std::string& fileName, LayoutContext& context) : m_Key(Key(fileName))
    {
        if (Active(fileName))
            return;
        std::vector<Entry>& loads = Loads();
        if (!loads.empty())
            context.StartAtDepth(loads.back().context->Depth());
        loads.push_back({m_Key, &context});
        m_Entered = true;
    }
    ~LoadScope()
    {
        if (m_Entered)
            Loads().pop_back();
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

    // False when the file is already being loaded (and the read must not start).
    bool Entered() const { return m_Entered; }
    static bool Active(const std::string& fileName)
    {
        const std::string key = Key(fileName);
        const std::vector<Entry>& loads = Loads();
        return std::any_of(loads.begin(), loads.end(), [&](const Entry& entry) { return entry.key == key; });
    }

private:
    struct Entry
    {
        std::string key;
        const LayoutContext* context;
    };
    static std::vector<Entry>& Loads()
    {
        static std::vector<Entry> loads;
        return loads;
    }
    // One file by any of its spellings: steps taken out, either separator, any case.
    static std::string Key(const std::string& fileName)
    {
        std::string key = NormalizePath(fileName);
        for (char& c : key)
            c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }

    std::string m_Key;
    bool m_Entered = false;
};

bool Refuse(LayoutContext& context)
{
    context.Fail("the file is already being loaded", "byte 0");
    Report(context);
    return false;
}

} // namespace

std::string LayoutFileFailure(bool tooLarge)
{
    return tooLarge ? "larger than " + std::to_string(kMaxLayoutBytes) + " bytes, not read" : "cannot be opened";
}

bool ReadLayoutFile(const std::string& path, std::vector<std::uint8_t>& bytes, bool* tooLarge)
{
    bytes.clear();
    if (tooLarge)
        *tooLarge = false;
    qwManagedStream stream;
    if (!qwFileManager::GetInstance()->Open(stream, path, true))
        return false;
    std::istream& in = stream.GetStream();
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        if (bytes.size() + got > kMaxLayoutBytes) {
            bytes.clear();
            if (tooLarge)
                *tooLarge = true;
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return true;
}

LayoutResult ReadLayout(std::span<const std::uint8_t> bytes, const std::string& fileName, bool collect)
{
    LayoutResult result;
    result.context = LayoutContext(fileName);
    LayoutContext& context = result.context;
    context.SetCollecting(collect);
    const LoadScope scope(fileName, context);
    if (!scope.Entered()) {
        Refuse(context);
        return result;
    }
    TextReader text(bytes, context);
    const int form = ReadHeader(text);
    if (form == 'T') {
        result.form = LayoutForm::Text;
        result.root = CreateFromText(text);
        result.endsClean = !context.Failed() && text.OnlyWhitespaceLeft();
    } else if (form == 'B') {
        result.form = LayoutForm::Binary;
        BinaryReader binary(bytes, text.Tell(), context);
        result.root = CreateFromBinary(binary);
        result.endsClean = !context.Failed() && binary.BytesLeft() == 0;
    }
    result.ok = result.root && !context.Failed();
    if (context.Failed())
        Report(context);
    return result;
}

bool ReadLayoutInto(guiWindow& window, std::span<const std::uint8_t> bytes, const std::string& fileName,
                    std::string* failure)
{
    LayoutContext context(fileName);
    const LoadScope scope(fileName, context);
    if (!scope.Entered()) {
        Refuse(context);
        if (failure)
            *failure = Describe(context);
        return false;
    }
    TextReader text(bytes, context);
    const int form = ReadHeader(text);
    if (form != 0 && !context.EnterRecord())
        text.Fail("records nested deeper than " + std::to_string(LayoutContext::kMaxDepth));
    if (form == 'T') {
        std::string word;
        if (text.Word(word))
            window.ReadText(text);
    } else if (form == 'B') {
        BinaryReader binary(bytes, text.Tell(), context);
        std::int32_t kind = 0;
        if (binary.Int(kind))
            window.ReadBinary(binary);
    }
    if (context.Failed()) {
        Report(context);
        if (failure)
            *failure = Describe(context);
    }
    return form != 0 && !context.Failed();
}

namespace {

// The file's bytes, or one diagnostic line when it cannot be read, with why in reason and whether
// it was found but larger than the cap in tooLarge.
bool ReadOrReport(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* reason = nullptr,
                  bool* tooLargeOut = nullptr)
{
    bool tooLarge = false;
    if (ReadLayoutFile(path, bytes, &tooLarge))
        return true;
    if (tooLargeOut)
        *tooLargeOut = tooLarge;
    LayoutContext context(path);
    context.Fail(LayoutFileFailure(tooLarge), "byte 0");
    Report(context);
    if (reason)
        *reason = LayoutFileFailure(tooLarge);
    return false;
}

} // namespace

LayoutResult LoadLayout(const std::string& path)
{
    if (LoadScope::Active(path)) {
        LayoutResult result;
        result.context = LayoutContext(path);
        Refuse(result.context);
        return result;
    }
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (!ReadOrReport(path, bytes, &reason)) {
        LayoutResult result;
        result.context = LayoutContext(path);
        result.context.Fail(reason, "byte 0");
        return result;
    }
    return ReadLayout(bytes, path);
}

bool LoadLayoutInto(guiWindow& window, const std::string& path, std::string* failure)
{
    std::vector<std::uint8_t> bytes;
    std::string reason;
    bool tooLarge = false;
    if (!ReadOrReport(path, bytes, &reason, &tooLarge)) {
        // A file that is not there is a screen left out of the data (a trimmed tree, a test's);
        // only one that is there and cannot be used is a failure of its layout.
        if (failure && tooLarge)
            *failure = path + ": " + reason;
        return false;
    }
    return ReadLayoutInto(window, bytes, path, failure);
}

std::string WriteLayout(const guiGlyph& root, LayoutForm form)
{
    if (form == LayoutForm::Text) {
        TextWriter out;
        out.Raw("T ");
        out.Raw(kLayoutVersionText);
        out.Raw("\n");
        out.Section(root.GetTypeName());
        root.WriteText(out);
        return out.Take();
    }
    BinaryWriter out;
    out.Bytes("B");
    out.Bytes(kLayoutVersionText);
    out.Bytes("\n");
    out.Int(root.GetTypeId());
    root.WriteBinary(out);
    return out.Take();
}

bool SaveLayout(const guiGlyph& root, LayoutForm form, const std::string& path)
{
    return qw::WriteFileSafely(path, WriteLayout(root, form));
}

} // namespace gui
