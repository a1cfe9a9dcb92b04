#include "LayoutRoundTrip.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/core/guiWidget.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzgui {

namespace {

// The first byte after leading whitespace, as the header reader sees it.
int FormLetter(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (!(data[i] == ' ' || (data[i] >= '\t' && data[i] <= '\r')))
            return data[i];
    return -1;
}

// A line-form string read from text cannot end in CR: the text form drops a CR before the line
// end. A value that ends in one after the first read (from "Name x\r\r\n") loses it on the
// second; the only value loading legitimately changes, so it is masked before the first write.
void MaskTrailingCr(guiGlyph& glyph)
{
    std::string name = glyph.GetName();
    while (!name.empty() && name.back() == '\r')
        name.pop_back();
    glyph.SetName(name);
    if (auto* widget = static_cast<guiWidget*>(gui::DynamicCast(&glyph, gui::kinds::Widget()))) {
        std::string notes = widget->GetNotes();
        while (!notes.empty() && notes.back() == '\r')
            notes.pop_back();
        widget->SetNotes(notes);
    }
    for (std::size_t i = 0; i < glyph.GetChildCount(); ++i)
        MaskTrailingCr(*glyph.GetChild(i));
}

[[noreturn]] void Finding(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "layout round trip: %s\n--- first write (%zu bytes)\n%s\n--- second write (%zu bytes)\n%s\n",
                 what, first.size(), first.c_str(), second.size(), second.c_str());
    std::abort();
}

} // namespace

int RoundTrip(const std::uint8_t* data, std::size_t size, gui::LayoutForm form)
{
    const int letter = FormLetter(data, size);
    if (letter != (form == gui::LayoutForm::Text ? 'T' : 'B'))
        return -1; // not of this target's form: kept out of the corpus
    gui::UpdateContext::Get().Reset();
    gui::LayoutResult first = gui::ReadLayout({data, size}, "fuzz.qwb");
    qwRefPtr<guiGlyph> root(first.root);
    if (!root)
        return 0;
    root->UpdateTree(gui::UpdateContext::Get());
    if (form == gui::LayoutForm::Text)
        MaskTrailingCr(*root);
    const std::string written = gui::WriteLayout(*root, form);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
    gui::LayoutResult second = gui::ReadLayout(bytes, "fuzz-again.qwb");
    qwRefPtr<guiGlyph> again(second.root);
    if (!again || !second.ok || !second.endsClean)
        Finding(("the written file does not read back: " + second.context.Reason() + " at " + second.context.Where())
                    .c_str(),
                written, "");
    // The update pass settles what it derives (a window's reported position, a rectangle's
    // border), so both trees get one before they are written.
    again->UpdateTree(gui::UpdateContext::Get());
    const std::string rewritten = gui::WriteLayout(*again, form);
    if (rewritten != written)
        Finding("the two writes differ", written, rewritten);
    gui::UpdateContext::Get().Reset();
    return 0;
}

} // namespace fuzzgui
