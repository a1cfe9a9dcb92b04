// qmfdump: looks inside a model file. Loads it as the game does and writes its text form, an
// index summary, or both, to standard output; diagnostics go to standard error.
//
//   qmfdump [--text] [--index] FILE.qmf
//
// Exit status: 0 after a clean load and export; 1 when the file does not open, its read failed or
// the export failed; 2 on wrong usage. The summary's layout is fixed: tests compare it whole.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/QM_File.h"
#include "model/QM_Records.h"
#include "services/base/qwDiagnostics.h"

namespace {

// The printf format attribute lets GCC and Clang check each call's arguments against its format
// string.
void Line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into a 1024-byte buffer, so `vsnprintf` cuts anything longer to 1023 characters; a
// newline is then appended to `out` after the formatted text.
void Line(std::string& out, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
    out += '\n';
}

// Writes a tab-separated label and count, and adds " (full)" only when `slots` is true and the
// count equals `QM_File::kIndexSlots`; geometry objects pass false, so they are never marked full.
void Count(std::string& out, const char* what, std::size_t count, bool slots)
{
    Line(out, "%s\t%zu%s", what, count, slots && count == QM_File::kIndexSlots ? " (full)" : "");
}

// Gives the number followed by the point's name in parentheses, for example "3 (name)", or "none"
// when no point has that number.
std::string PointLabel(const QM_File& file, std::int32_t number)
{
    const QM_AttachmentPt* p = file.GetAttachmentPoint(number);
    return p ? std::to_string(number) + " (" + p->GetName() + ")" : "none";
}

// Built as one string by a fixed sequence of `Line` calls: the counts first, then one line per
// geometry object, attachment point and set, light, camera and data tag, and last the totals.
std::string Summary(const QM_File& file)
{
    std::string out;
    Line(out, "file\t%s", file.GetName());
    Line(out, "read\t%s", file.ReadOk() ? "ok" : "failed");
    Count(out, "geometry objects", file.GeoObjects().size(), false);
    Count(out, "attachment points", file.AttachmentPoints().size(), true);
    Count(out, "collision objects", file.CollisionObjects().size(), true);
    Count(out, "lights", file.Lights().size(), true);
    Count(out, "cameras", file.Cameras().size(), true);
    Count(out, "data tags", file.DataTags().size(), true);
    Line(out, "first mesh\t%s", file.GetFirstMesh() ? file.GeoObjects()[0]->GetName() : "none");
    for (std::size_t i = 0; i < file.GeoObjects().size(); ++i) {
        const QM_GeoObject& g = *file.GeoObjects()[i];
        // A non-empty compile error means the mesh was refused; its line then gives the face count
        // and the reason instead of the compiled vertex and index counts.
        const std::string& refusal = file.GetCompileError(static_cast<int>(i));
        if (!refusal.empty())
            Line(out, "geometry\t%s\tfaces %d\trefused: %s", g.GetName(), g.mesh.NumFaces(), refusal.c_str());
        else
            Line(out, "geometry\t%s\tfaces %d\tvertices %d\tindices %zu", g.GetName(), g.mesh.NumFaces(),
                 g.mesh.compiledCount, g.mesh.compiledIndices.size());
    }
    for (const QM_AttachmentPt* p : file.AttachmentPoints()) {
        Line(out, "attachment\t%s\ttype 0x%x\tsets %d", p->GetName(), p->typeFlags, p->setCount);
        // Bounded by both `setCount` and `kMaxSets`, so a larger count read from the file prints
        // at most `kMaxSets` sets, while the "sets" figure above still shows the raw count.
        for (int s = 0; s < p->setCount && s < QM_AttachmentPt::kMaxSets; ++s)
            Line(out, "\tset %d\t%s\t%s", s, PointLabel(file, p->setFirst[s]).c_str(),
                 PointLabel(file, p->setSecond[s]).c_str());
    }
    for (const QM_Light* l : file.Lights())
        Line(out, "light\t%s%s", l->GetName(), l->hasTarget ? "\ttarget" : "");
    for (const QM_Camera* c : file.Cameras())
        Line(out, "camera\t%s%s", c->GetName(), c->hasTarget ? "\ttarget" : "");
    for (const QM_DataTag* t : file.DataTags())
        Line(out, "data tag\t%s", t->GetName());
    Line(out, "size\t%d", file.GetSizeValue());
    Line(out, "simulation\t%s", file.GetSimulation() ? file.GetSimulation()->GetName() : "none");
    Line(out, "collection\t%s", file.GetRBCollection() ? file.GetRBCollection()->GetName() : "none");
    Line(out, "constraint solvers\t%zu", file.ConstraintSolvers().size());
    Line(out, "links\t%zu", file.Links().size());
    return out;
}

// Empty text counts as written without calling `fwrite`; otherwise it succeeds only when every
// byte is written.
bool Emit(const std::string& text)
{
    return text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Usage goes through the diagnostics output rather than standard output, and returns exit status
// 2.
int Usage()
{
    qw::DebugOutput("usage: qmfdump [--text] [--index] FILE.qmf\n");
    return 2;
}

} // namespace

// Flags may come in any order; an unknown dash argument or a second file name is a usage error.
int main(int argc, char** argv)
{
    bool text = false, index = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0)
            text = true;
        else if (std::strcmp(argv[i], "--index") == 0)
            index = true;
        else if (argv[i][0] == '-' || path)
            return Usage();
        else
            path = argv[i];
    }
    if (!path)
        return Usage();
    // With no flag, or `--text` alone, only the text form is printed; `--index` alone gives only
    // the summary; both give the text form and then the summary.
    if (!index)
        text = true;

    QM_File file;
    // Only a failed `Load` stops before output; a failed read still exports what was loaded but
    // leaves `ok` false, so the exit status is 1.
    if (!file.Load(path)) {
        qw::DebugPrintf("qmfdump: cannot open %s\n", path);
        return 1;
    }
    bool ok = file.ReadOk();
    if (text) {
        QM_Stream s;
        s.OpenMemoryWrite(QM_Stream::kModeText);
        // Each step is written `step && ok` so the step runs even after an earlier failure, yet
        // any failure keeps the result false.
        ok = file.WriteText(&s) && ok;
        // Whatever was written before a failure is still shown.
        ok = Emit(s.Text()) && ok;
    }
    if (index)
        ok = Emit(Summary(file)) && ok;
    // Checking `fflush` catches write errors that show up only when buffered output is flushed.
    ok = std::fflush(stdout) == 0 && ok;
    return ok ? 0 : 1;
}
