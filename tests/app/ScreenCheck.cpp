/*
 * Reads the replay's widget lines back into a ShownWindow and judges what a player would see on
 * it. ReadShownWindow finds the last block logged under a label, splits each line into words with
 * Words and reads each glyph line with ReadGlyph. ScreenFaults then walks the glyphs, following
 * each one's owner chain through Find to tell captions from texts inside controls, parts of
 * compound widgets and scrolling texts, and returns one line per fault. Its glyph checks look at
 * texts, then at overlapping text pairs, then at controls and their captions.
 */
#include "tests/app/ScreenCheck.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

namespace bftest {

namespace {

// A caption stands this close beside its control: on its row left or right of it, or above it.
constexpr int kCaptionGapAcross = 60;
constexpr int kCaptionGapAbove = 40;
// Texts that share no more than this many pixels each way only touch.
constexpr int kTouching = 2;

// The words of a line: blanks part them, a quoted text is one word with \", \\ and \n read back.
std::vector<std::string> Words(const std::string& line)
{
    // Runs of spaces are skipped, so `click "Main Window" x` gives the three words click, Main
    // Window and x. Inside quotes a backslash keeps the next character as it is, except that \n
    // becomes a newline.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                    word += line[i] == 'n' ? '\n' : line[i];
                    continue;
                }
                word += line[i];
            }
            // Steps past the closing quote. With an unclosed quote, i ends one past the line's
            // end, which still ends the outer loop.
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// A leading '#' is dropped only when something follows it, so "#12" reads 12 and "#" alone fails.
// The whole text must be digits (a minus sign is allowed), so "12x" fails.
bool Number(const std::string& word, int& out)
{
    const std::string_view text = word.size() > 1 && word[0] == '#' ? std::string_view(word).substr(1) : word;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Reads the words from at on: a rectangle of four numbers.
bool Rect(const std::vector<std::string>& w, std::size_t& at, ScreenRect& out)
{
    // The position moves on by four even when a number fails to read. The caller then gets false
    // and stops.
    if (at + 4 > w.size())
        return false;
    const bool ok = Number(w[at], out.left) && Number(w[at + 1], out.top) && Number(w[at + 2], out.right) &&
                    Number(w[at + 3], out.bottom);
    at += 4;
    return ok;
}

// Word 1 is the label and is not checked here. The eight words from index 4 on must hold at least
// the owner, kind, name, "box" and four numbers. After that, keys come in any order. Because "row"
// takes every word up to the next "row", and "state" takes every word left, these two must come
// last. An unknown key, or a key with too few words after it, makes the whole line fail.
bool ReadGlyph(const std::vector<std::string>& w, ShownGlyph& g)
{
    // glyph <label> #n in #owner <kind> "<name>" box l t r b ...
    if (w.size() < 12 || w[3] != "in" || w[7] != "box")
        return false;
    if (!Number(w[2], g.number) || !Number(w[4], g.owner))
        return false;
    g.kind = w[5];
    g.name = w[6];
    std::size_t at = 8;
    if (!Rect(w, at, g.box))
        return false;
    // A glyph with no "hit" key is reached over its whole box.
    g.hit = g.box;
    while (at < w.size()) {
        const std::string& key = w[at++];
        if (key == "text" && at < w.size()) {
            g.hasText = true;
            g.text = w[at++];
        } else if (key == "cut" && at < w.size()) {
            if (!Number(w[at++], g.cut))
                return false;
        } else if (key == "hit") {
            if (!Rect(w, at, g.hit))
                return false;
        } else if (key == "extent") {
            if (!Rect(w, at, g.extent))
                return false;
        } else if (key == "arrow" && at + 1 < w.size()) {
            if (!Number(w[at], g.arrowWidth) || !Number(w[at + 1], g.arrowHeight))
                return false;
            at += 2;
        } else if (key == "content" && at + 1 < w.size()) {
            if (!Number(w[at], g.content) || !Number(w[at + 1], g.contentWidth))
                return false;
            at += 2;
        } else if (key == "rows" && at < w.size()) {
            if (!Number(w[at++], g.rows))
                return false;
        } else if (key == "row") {
            g.cells.emplace_back();
            while (at < w.size() && w[at] != "row")
                g.cells.back().push_back(w[at++]);
        } else if (key == "state") {
            for (; at < w.size(); ++at) {
                if (w[at] == "checked")
                    g.checked = true;
                else if (w[at] == "disabled")
                    g.disabled = true;
            }
        } else {
            return false;
        }
    }
    return true;
}

// An empty text counts as blank, as do texts of only spaces and newlines. Tabs and other
// characters do not.
bool Blank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; });
}

bool IsControl(const std::string& kind)
{
    return kind == "[Button]" || kind == "[CheckBox]" || kind == "[Slider]" || kind == "[DropDown]" ||
           kind == "[ListBox]";
}

// Kinds whose widgets inside them are their own parts (an arrow, a thumb, a field), not controls.
bool IsCompound(const std::string& kind)
{
    return kind == "[DropDown]" || kind == "[Slider]" || kind == "[ScrollBar]" || kind == "[Scroller]" ||
           kind == "[TextBox]";
}

// Gives the gap between two ranges, negative by the depth of their overlap. For example, [0,10]
// and [5,20] give -5, [0,10] and [15,20] give 5, and ranges that only meet at an edge give 0.
int Gap(int aLow, int aHigh, int bLow, int bHigh)
{
    return std::max(bLow - aHigh, aLow - bHigh);
}

std::string Describe(const ShownGlyph& g)
{
    return g.kind + " \"" + g.name + "\"";
}

} // namespace

// Owner chains are walked with this until it returns null, which happens for an owner number no
// glyph carries, such as 0 for the window.
const ShownGlyph* ShownWindow::Find(int number) const
{
    for (const ShownGlyph& g : glyphs)
        if (g.number == number)
            return &g;
    return nullptr;
}

const ShownGlyph* ShownWindow::Named(const std::string& name) const
{
    for (const ShownGlyph& g : glyphs)
        if (g.name == name)
            return &g;
    return nullptr;
}

// Climbs each text's whole owner chain, so texts nested at any depth under the glyph count.
std::vector<const ShownGlyph*> ShownWindow::TextsIn(const ShownGlyph& glyph) const
{
    std::vector<const ShownGlyph*> texts;
    for (const ShownGlyph& g : glyphs) {
        if (g.kind != "[Text]")
            continue;
        for (const ShownGlyph* up = Find(g.owner); up; up = Find(up->owner))
            if (up->number == glyph.number) {
                texts.push_back(&g);
                break;
            }
    }
    return texts;
}

bool ReadShownWindow(const std::string& log, const std::string& label, ShownWindow& out)
{
    // rfind picks the last block logged under this label, so a later log_widgets of the same label
    // replaces an earlier one.
    const std::string head = "Autopilot: widgets " + label + " window ";
    const std::size_t start = log.rfind(head);
    if (start == std::string::npos)
        return false;
    // The output is reset first. On false it may still hold a part of the block.
    out = ShownWindow{};
    out.label = label;
    std::istringstream in(log.substr(start));
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> w = Words(line.substr(std::string("Autopilot: ").size()));
    // After "Autopilot: " the header reads: widgets, label, window, name, box, l, t, r, b. That is
    // exactly nine words, with the rectangle starting at index 5.
    std::size_t at = 5;
    if (w.size() != 9 || w[4] != "box" || !Rect(w, at, out.box))
        return false;
    out.name = w[3];
    const std::string glyphHead = "Autopilot: glyph " + label + " ";
    const std::string end = "Autopilot: widgets " + label + " end";
    // Other lines of the game's log may come between the glyph lines. The block is complete only
    // once its end line appears; running out of log returns false.
    while (std::getline(in, line)) {
        if (line == end)
            return true;
        if (line.rfind(glyphHead, 0) != 0)
            continue; // another line of the game's log
        ShownGlyph g;
        if (!ReadGlyph(Words(line.substr(std::string("Autopilot: ").size())), g))
            return false;
        out.glyphs.push_back(std::move(g));
    }
    return false;
}

std::vector<std::string> ScreenFaults(const ShownWindow& window, const std::vector<std::string>& scrolling)
{
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& what) { faults.push_back(window.label + ": " + what); };
    // A control whose owner chain meets a drop-down, slider, scroll bar, scroller or text box is a
    // part of that widget and is not judged on its own.
    const auto partOfCompound = [&](const ShownGlyph& g) {
        for (const ShownGlyph* up = window.Find(g.owner); up; up = window.Find(up->owner))
            if (IsCompound(up->kind))
                return true;
        return false;
    };
    const auto scrolls = [&](const ShownGlyph& g) {
        for (const ShownGlyph* up = window.Find(g.owner); up; up = window.Find(up->owner))
            if (std::find(scrolling.begin(), scrolling.end(), up->name) != scrolling.end())
                return true;
        return false;
    };
    // Texts a player reads as a caption: not inside any control.
    std::vector<const ShownGlyph*> freeTexts;
    // Texts under a scrolling glyph are left out of every check. Blank texts are left out too.
    for (const ShownGlyph& g : window.glyphs) {
        if (g.kind != "[Text]" || Blank(g.text) || scrolls(g))
            continue;
        bool inControl = false;
        for (const ShownGlyph* up = window.Find(g.owner); up && !inControl; up = window.Find(up->owner))
            inControl = IsControl(up->kind);
        if (!inControl)
            freeTexts.push_back(&g);

        if (g.cut > 0)
            fault("the text \"" + g.text + "\" is cut: " + std::to_string(g.cut) + " of its characters do not show");
        if (!g.extent.Inside(window.box))
            fault("the text \"" + g.text + "\" reaches out of the window");
        const ShownGlyph* owner = window.Find(g.owner);
        if (owner && (owner->kind == "[Button]" || owner->kind == "[CheckBox]") && !g.extent.Inside(owner->box))
            fault("the text \"" + g.text + "\" reaches out of " + Describe(*owner));
    }
    // Two texts drawn over each other: each reads through the other. A pixel or two of touching
    // letters is no overlap a player sees.
    std::vector<const ShownGlyph*> shownTexts;
    // Only texts drawn whole with a non-empty extent are paired. For example, spans 0..50 and
    // 49..80 give a gap of -1, which is not below -kTouching (-2), so they count as touching, not
    // overlapping.
    for (const ShownGlyph& g : window.glyphs)
        if (g.kind == "[Text]" && !Blank(g.text) && !scrolls(g) && !g.extent.Empty() && g.cut == 0)
            shownTexts.push_back(&g);
    for (std::size_t i = 0; i < shownTexts.size(); ++i)
        for (std::size_t k = i + 1; k < shownTexts.size(); ++k) {
            const ScreenRect& a = shownTexts[i]->extent;
            const ScreenRect& b = shownTexts[k]->extent;
            if (Gap(a.left, a.right, b.left, b.right) < -kTouching &&
                Gap(a.top, a.bottom, b.top, b.bottom) < -kTouching)
                fault("the texts \"" + shownTexts[i]->text + "\" and \"" + shownTexts[k]->text + "\" overlap");
        }

    // Measures from the control's hit area, not its box. For example, with a hit top of 100, a
    // free text whose bottom is 70 and whose columns overlap the control lies 30 above it, within
    // 40, so it counts as a caption.
    const auto captionBeside = [&](const ShownGlyph& control) {
        return std::any_of(freeTexts.begin(), freeTexts.end(), [&](const ShownGlyph* t) {
            const ScreenRect& a = control.hit;
            const ScreenRect& b = t->extent;
            const bool sameRow = Gap(a.top, a.bottom, b.top, b.bottom) < 0;
            const bool sameColumn = Gap(a.left, a.right, b.left, b.right) < 0;
            const int across = Gap(a.left, a.right, b.left, b.right);
            const bool beside = sameRow && across >= 0 && across <= kCaptionGapAcross;
            const bool above = sameColumn && b.bottom <= a.top && a.top - b.bottom <= kCaptionGapAbove;
            return beside || above;
        });
    };

    for (const ShownGlyph& g : window.glyphs) {
        if (!IsControl(g.kind) || partOfCompound(g))
            continue;
        // A control with no size is a fault even when nothing of it shows.
        if (g.box.Empty()) {
            fault(Describe(g) + " has no size");
            continue;
        }
        // Clipped out of sight (a row scrolled away): nothing a player meets.
        if (g.hit.Empty())
            continue;
        // Out of the window, unless a frame inside it (a scrolling list's) clips it.
        const ScreenRect onWindow{std::max(g.box.left, window.box.left), std::max(g.box.top, window.box.top),
                                  std::min(g.box.right, window.box.right), std::min(g.box.bottom, window.box.bottom)};
        // onWindow is the box clipped to the window. A box leaving the window is a fault when only
        // the window clipped it (its hit equals that clip) or when its hit also leaves the window.
        // For example, a box spanning 500..540 under a window bottom of 520, with its hit clipped
        // by a list frame to 500..510, raises no fault.
        if (!g.box.Inside(window.box) && (g.hit == onWindow || !g.hit.Inside(window.box)))
            fault(Describe(g) + " reaches out of the window");
        // A drop-down is judged by the choice it shows and by its arrow. It skips the caption
        // check below.
        if (g.kind == "[DropDown]") {
            if (Blank(g.text))
                fault(Describe(g) + " shows no choice");
            if (g.arrowWidth <= 0 || g.arrowHeight <= 0)
                fault(Describe(g) + " has no arrow");
            continue;
        }
        bool captioned = captionBeside(g);
        // Buttons and check boxes may carry their own text, and a list passes with any non-blank
        // cell. Sliders pass only with a caption beside or above them.
        if (g.kind == "[Button]" || g.kind == "[CheckBox]") {
            const std::vector<const ShownGlyph*> texts = window.TextsIn(g);
            captioned = captioned ||
                        std::any_of(texts.begin(), texts.end(), [](const ShownGlyph* t) { return !Blank(t->text); });
        } else if (g.kind == "[ListBox]") {
            for (const auto& row : g.cells)
                captioned = captioned || std::any_of(row.begin(), row.end(), [](const auto& c) { return !Blank(c); });
        }
        if (!captioned)
            fault(Describe(g) + " carries no caption or text");
    }
    return faults;
}

} // namespace bftest
