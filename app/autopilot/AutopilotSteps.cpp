/*
 * Reads a step file's text into Step records, one line at a time, and refuses the whole file at
 * its first fault. Each line is split into tokens, and its first token is looked up in kForms to
 * pick the step kind. A LineReader then walks the remaining tokens under the rules ReadStep sets
 * for that kind, and leaves a message on the first bad or missing argument. Once every line has
 * been read, PairLoops links loops, loop_untils and break_ifs by index. LoadStepFile reads the
 * file within MAX_FILE_BYTES and puts the path and line number in front of any message.
 */
#include "app/autopilot/AutopilotSteps.h"

#include "platform/input/InputBackend.h"
#include "services/base/qwPath.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace autopilot {

namespace {

// Ties a step kind to the word that starts its line; ParseSteps searches kForms by word and
// StepName searches it by kind.
struct StepForm
{
    StepKind kind;
    const char* name;
};

// ParseSteps keeps scanning after a match, so a word listed twice would take its last kind; every
// word here appears once.
constexpr StepForm kForms[] = {
    {StepKind::WaitWindow, "wait_window"},
    {StepKind::WaitHidden, "wait_hidden"},
    {StepKind::Click, "click"},
    {StepKind::Key, "key"},
    {StepKind::HoldControl, "hold_control"},
    {StepKind::Type, "type"},
    {StepKind::WaitObjective, "wait_objective"},
    {StepKind::ExpectText, "expect_text"},
    {StepKind::LogText, "log_text"},
    {StepKind::Screenshot, "screenshot"},
    {StepKind::Fast, "fast"},
    {StepKind::Press, "press"},
    {StepKind::Release, "release"},
    {StepKind::WaitUntil, "wait_until"},
    {StepKind::DriveTo, "drive_to"},
    {StepKind::ReverseTo, "reverse_to"},
    {StepKind::DriveAlong, "drive_along"},
    {StepKind::ReverseAlong, "reverse_along"},
    {StepKind::AimCab, "aim_cab"},
    {StepKind::Reach, "reach"},
    {StepKind::Loop, "loop"},
    {StepKind::LoopUntil, "loop_until"},
    {StepKind::BreakIf, "break_if"},
    {StepKind::LogState, "log_state"},
    {StepKind::Mark, "mark"},
    {StepKind::LogWidgets, "log_widgets"},
    {StepKind::Choose, "choose"},
    {StepKind::LogCursor, "log_cursor"},
    {StepKind::WaitCursorMoved, "wait_cursor_moved"},
    {StepKind::CountHeap, "count_heap"},
    {StepKind::ClickRow, "click_row"},
    {StepKind::Wheel, "wheel"},
    {StepKind::ClickAt, "click_at"},
    {StepKind::TipKeys, "tip_keys"},
    {StepKind::DragThumb, "drag_thumb"},
    {StepKind::LogArrow, "log_arrow"},
    {StepKind::LogPoint, "log_point"},
};

// ReadOneCondition reads an x and a z right after the measure's name when point is set, as in
// "distance 10 -5 < 3".
struct MeasureForm
{
    Measure measure;
    const char* name;
    bool point; // followed by the x and z of a point
};

// Only distance and tool_distance take a point; every other measure goes straight to its
// comparison.
constexpr MeasureForm kMeasures[] = {
    {Measure::Bed, "bed", false},
    {Measure::Arm, "arm", false},
    {Measure::Scoop, "scoop", false},
    {Measure::Blade, "blade", false},
    {Measure::Cable, "cable", false},
    {Measure::Hook, "hook", false},
    {Measure::Outrigger, "outrigger", false},
    {Measure::Extender, "extender", false},
    {Measure::Cab, "cab", false},
    {Measure::Fold, "fold", false},
    {Measure::Dirt, "dirt", false},
    {Measure::Dug, "dug", false},
    {Measure::Speed, "speed", false},
    {Measure::X, "x", false},
    {Measure::Z, "z", false},
    {Measure::Time, "time", false},
    {Measure::ToolHeight, "tool_height", false},
    {Measure::ToolTilt, "tool_tilt", false},
    {Measure::Distance, "distance", true},
    {Measure::ToolDistance, "tool_distance", true},
    {Measure::Roll, "roll", false},
    {Measure::Pitch, "pitch", false},
};

struct CompareForm
{
    Compare compare;
    const char* name;
};

// A comparison token must match a name whole: "<=" is never read as "<" followed by "=".
constexpr CompareForm kCompares[] = {
    {Compare::Less, "<"},          {Compare::LessEqual, "<="}, {Compare::Greater, ">"},
    {Compare::GreaterEqual, ">="}, {Compare::Equal, "="},      {Compare::NotEqual, "!="},
};

// Bounds for key steps (1 to MAX_KEY) and objective numbers (0 to MAX_OBJECTIVE); MAX_METRES
// bounds every coordinate and distance, in either sign where negatives are allowed.
constexpr int MAX_KEY = 255;
constexpr int MAX_OBJECTIVE = 9999;
constexpr double MAX_METRES = 100000.0;
// A measure is compared with numbers of this size at most; a frame lasts at most a second; and a
// frame in this many is drawn at least.
constexpr double MAX_VALUE = 1.0e6;
constexpr double MAX_FRAME_SECONDS = 1.0;
constexpr int MAX_DRAW_INTERVAL = 100000;
// wait_cursor_moved's pixels run from 1 to MAX_PIXELS, and wheel's notches from -MAX_NOTCHES to
// MAX_NOTCHES.
constexpr int MAX_PIXELS = 10000;
constexpr int MAX_NOTCHES = 100;
// A drag goes at most this many slider widths.
constexpr double MAX_DRAG = 10.0;
// An hour of frames at sixty a second.
constexpr int MAX_COUNTED_FRAMES = 216000;

// Splits a line into words and quoted texts; false with a message when a quote is left open.
bool Tokenize(std::string_view line, std::vector<std::string>& tokens, std::string& message)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        std::string token;
        // Inside quotes, a backslash escapes only a quote or another backslash; any other
        // backslash is kept, so "a\nb" holds a backslash followed by n.
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    d = line[i++];
                token += d;
            }
            if (!closed) {
                message = "a quoted text is not closed";
                return false;
            }
            // A closing quote must be followed by a blank or the end of the line, so "ab"c is
            // refused rather than joined into one token.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                message = "no blank after a quoted text";
                return false;
            }
        } else {
            // Outside quotes, a quote mark is an ordinary character, so ab"c is one
            // three-character token.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                token += line[i++];
        }
        // An empty quoted text "" still yields an empty token, which counts as an argument.
        tokens.push_back(std::move(token));
    }
    return true;
}

// from_chars must use up the whole token, so "12x" fails; it takes no leading '+', and it fails on
// a number beyond int's range. Both bounds are inclusive.
std::optional<int> ToInt(const std::string& token, int lowest, int highest)
{
    int value = 0;
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, value);
    if (ec != std::errc() || ptr != end || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// The fixed format stops at an exponent, so "1e3" leaves "e3" unread and fails the end check;
// isfinite keeps infinities and NaN out.
std::optional<double> ToDouble(const std::string& token, double lowest, double highest)
{
    double value = 0.0;
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// One line's step, read from its tokens (the first is the step's name).
class LineReader
{
public:
    // at_ starts at 1 to step over the step's name. Failures are written into the caller's message
    // string, which must outlive the reader.
    LineReader(std::vector<std::string> tokens, std::string& message) : tokens_(std::move(tokens)), message_(message) {}

    // Callers chain reads with &&, so reading stops at the first failure and its message is the
    // one that stays.
    bool Next(std::string& out, const char* what)
    {
        if (at_ >= tokens_.size())
            return Fail(std::string("missing argument: ") + what);
        out = tokens_[at_++];
        return true;
    }

    // A number outside the range is reported with its token, e.g. "key 300" gives: bad number for
    // key number: "300".
    bool NextInt(int& out, const char* what, int lowest, int highest)
    {
        std::string token;
        if (!Next(token, what))
            return false;
        const auto value = ToInt(token, lowest, highest);
        if (!value)
            return Fail(std::string("bad number for ") + what + ": \"" + token + "\"");
        out = *value;
        return true;
    }

    bool NextDouble(double& out, const char* what, double lowest, double highest)
    {
        std::string token;
        if (!Next(token, what))
            return false;
        const auto value = ToDouble(token, lowest, highest);
        if (!value)
            return Fail(std::string("bad number for ") + what + ": \"" + token + "\"");
        out = *value;
        return true;
    }

    // Takes the next token when it is the word; false (nothing taken) otherwise.
    bool Skip(const char* word)
    {
        if (at_ >= tokens_.size() || tokens_[at_] != word)
            return false;
        ++at_;
        return true;
    }

    // The x and z of a point on the ground.
    bool NextPoint(double& x, double& z)
    {
        return NextDouble(x, "x", -MAX_METRES, MAX_METRES) && NextDouble(z, "z", -MAX_METRES, MAX_METRES);
    }

    // The optional timeout, and nothing after it.
    bool Timeout(double& out)
    {
        // With no tokens left, out keeps what it held, the Step's DEFAULT_TIMEOUT. The lowest
        // bound of 0.001 refuses a zero timeout.
        if (at_ < tokens_.size() && !NextDouble(out, "timeout", 0.001, MAX_TIMEOUT))
            return false;
        return End();
    }

    // The optional button word of a click, and nothing after it.
    bool ButtonEnd(int& button)
    {
        // Only "right" (1) or "middle" (2) is taken; any other word, "left" included, is left for
        // End to refuse.
        button = Skip("right") ? 1 : Skip("middle") ? 2 : 0;
        return End();
    }

    // Each step's reading ends here or in Timeout, so no line may carry extra arguments.
    bool End()
    {
        if (at_ < tokens_.size())
            return Fail("too many arguments (\"" + tokens_[at_] + "\" and on)");
        return true;
    }

    // Always returns false, so a caller can return its result directly.
    bool Fail(const std::string& message)
    {
        message_ = message;
        return false;
    }

private:
    std::vector<std::string> tokens_;
    // Index of the next unread token.
    std::size_t at_ = 1;
    std::string& message_;
};

// Printable ASCII, and beyond it what a keyboard layout types (from U+00A0), in UTF-8.
bool IsTypeable(const std::string& text)
{
    // Refuses control characters below 32 and the range from 127 up to U+009F.
    const std::u32string characters = input::DecodeUtf8(text);
    std::size_t bytes = 0;
    for (const char32_t c : characters) {
        if (c < 32 || (c > 126 && c < 0xA0))
            return false;
        // Adds up the UTF-8 length of each decoded character: "é" (U+00E9) counts 2, and a
        // character from U+10000 up counts 4.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    // A byte that started no character was dropped by the decoding.
    return bytes == text.size();
}

// Screenshots land in the game's screenshot folder: a plain file name, nothing that climbs out.
bool IsPlainName(const std::string& name)
{
    // A leading '.' rules out "." and "..". The allowed characters include no slash, so a name
    // cannot reach another folder. At most 64 bytes.
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

// Fills only the fields that the condition's kind uses; the rest keep their defaults. The fixed
// words are tried before the measure table.
bool ReadOneCondition(LineReader& in, Condition& c)
{
    std::string condition;
    if (!in.Next(condition, "condition"))
        return false;
    // "objective 3" gives kind Objective with objective 3, which may run from 0 to MAX_OBJECTIVE.
    if (condition == "objective") {
        c.kind = ConditionKind::Objective;
        return in.NextInt(c.objective, "objective", 0, MAX_OBJECTIVE);
    }
    if (condition == "shown" || condition == "hidden") {
        c.kind = condition == "shown" ? ConditionKind::Shown : ConditionKind::Hidden;
        return in.Next(c.window, "window");
    }
    if (condition == "moved") {
        c.kind = ConditionKind::Moved;
        return in.NextDouble(c.metres, "metres", 0.0, MAX_METRES);
    }
    // "speed > 2.5" gives kind Measure, measure Speed, compare Greater and value 2.5.
    for (const MeasureForm& form : kMeasures) {
        if (condition != form.name)
            continue;
        c.kind = ConditionKind::Measure;
        c.measure = form.measure;
        if (form.point && !in.NextPoint(c.x, c.z))
            return false;
        std::string compare;
        if (!in.Next(compare, "comparison"))
            return false;
        bool known = false;
        // All six names are tried; a token can match at most one, since each is compared whole.
        for (const CompareForm& form2 : kCompares)
            if (compare == form2.name) {
                c.compare = form2.compare;
                known = true;
            }
        if (!known)
            return in.Fail("unknown comparison \"" + compare + "\"");
        return in.NextDouble(c.value, "value", -MAX_VALUE, MAX_VALUE);
    }
    return in.Fail("unknown condition \"" + condition + "\"");
}

// One condition, or several joined by "or".
bool ReadCondition(LineReader& in, Step& step)
{
    do {
        // The check runs before a condition is added, so a line may hold MAX_CONDITIONS (4)
        // conditions and a fifth fails.
        if (step.conditions.size() == MAX_CONDITIONS)
            return in.Fail("more than " + std::to_string(MAX_CONDITIONS) + " conditions");
        step.conditions.emplace_back();
        if (!ReadOneCondition(in, step.conditions.back()))
            return false;
    } while (in.Skip("or"));
    return true;
}

// hold_control <section> <control> until <condition> [timeout]
bool ReadHoldControl(LineReader& in, Step& step)
{
    std::string until;
    if (!in.Next(step.window, "control section") || !in.Next(step.child, "control name") || !in.Next(until, "until"))
        return false;
    // "until" is read as an ordinary argument and then checked, so a missing one reports "missing
    // argument: until".
    if (until != "until")
        return in.Fail("expected \"until\", found \"" + until + "\"");
    return ReadCondition(in, step) && in.Timeout(step.timeout);
}

bool ReadTyped(LineReader& in, Step& step)
{
    if (!in.Next(step.text, "text") || !in.End())
        return false;
    // The emptiness check comes after End, so "type """ is refused here, not as a missing
    // argument.
    if (step.text.empty() || !IsTypeable(step.text))
        return in.Fail("the text to type must be printable ASCII or letters in UTF-8");
    return true;
}

// A screenshot's or a widget log's name, and the widget log's window before it.
bool ReadNamed(LineReader& in, Step& step)
{
    // Only log_widgets reads a window first; for a screenshot, the first argument is the name.
    if ((step.kind == StepKind::LogWidgets && !in.Next(step.window, "window")) || !in.Next(step.text, "name") ||
        !in.End())
        return false;
    if (!IsPlainName(step.text))
        return in.Fail(std::string(step.kind == StepKind::Screenshot ? "a screenshot name" : "a widget log name") +
                       " is letters, digits, '_', '-' and '.', not starting with '.'");
    return true;
}

// wait_until's condition and timeout, or loop_until's condition and rounds.
bool ReadUntil(LineReader& in, Step& step)
{
    if (!ReadCondition(in, step))
        return false;
    // loop_until takes its rounds where other steps take a timeout, and it has no timeout.
    if (step.kind == StepKind::LoopUntil)
        return in.NextInt(step.number, "rounds", 1, MAX_ROUNDS) && in.End();
    return in.Timeout(step.timeout);
}

// drive_along's and reverse_along's line, metres and timeout.
bool ReadLine(LineReader& in, Step& step)
{
    if (!in.NextPoint(step.x0, step.z0) || !in.NextPoint(step.x, step.z) ||
        !in.NextDouble(step.metres, "metres", 0.01, MAX_METRES) || !in.Timeout(step.timeout))
        return false;
    // The two points are measured apart straight across the ground: (0,0) to (0.5,0.5) lies 0.71 m
    // apart and is refused.
    if (std::hypot(step.x - step.x0, step.z - step.z0) < 1.0)
        return in.Fail("the line's two points lie less than a metre apart");
    return true;
}

bool ReadStep(LineReader& in, Step& step)
{
    // Each case reads its kind's arguments in order and ends in End, Timeout or ButtonEnd, all of
    // which refuse leftover tokens.
    switch (step.kind) {
    case StepKind::WaitWindow:
    case StepKind::WaitHidden:
        return in.Next(step.window, "window") && in.Timeout(step.timeout);
    case StepKind::Click:
        return in.Next(step.window, "window") && in.Next(step.child, "child") && in.ButtonEnd(step.button);
    case StepKind::Key:
        return in.NextInt(step.number, "key number", 1, MAX_KEY) && in.End();
    case StepKind::HoldControl:
        return ReadHoldControl(in, step);
    case StepKind::Type:
        return ReadTyped(in, step);
    case StepKind::WaitObjective:
        return in.NextInt(step.number, "objective", 0, MAX_OBJECTIVE) && in.Timeout(step.timeout);
    case StepKind::ExpectText:
        return in.Next(step.window, "window") && in.Next(step.child, "child") && in.Next(step.text, "text") &&
               in.Timeout(step.timeout);
    case StepKind::LogText:
        return in.Next(step.window, "window") && in.Next(step.child, "child") && in.End();
    case StepKind::Screenshot:
    case StepKind::LogWidgets:
        return ReadNamed(in, step);
    case StepKind::Fast:
        return in.NextDouble(step.value, "frame seconds", 0.001, MAX_FRAME_SECONDS) &&
               in.NextInt(step.number, "draw interval", 1, MAX_DRAW_INTERVAL) && in.End();
    case StepKind::Press:
    case StepKind::Release:
        return in.Next(step.window, "control section") && in.Next(step.child, "control name") && in.End();
    case StepKind::BreakIf:
        return ReadCondition(in, step) && in.End();
    case StepKind::WaitUntil:
    case StepKind::LoopUntil:
        return ReadUntil(in, step);
    case StepKind::DriveTo:
    case StepKind::ReverseTo:
        return in.NextPoint(step.x, step.z) && in.NextDouble(step.metres, "metres", 0.01, MAX_METRES) &&
               in.Timeout(step.timeout);
    case StepKind::DriveAlong:
    case StepKind::ReverseAlong:
        return ReadLine(in, step);
    case StepKind::AimCab:
        return in.Next(step.window, "control section") && in.NextPoint(step.x, step.z) &&
               in.NextDouble(step.metres, "degrees", 0.01, 180.0) && in.Timeout(step.timeout);
    case StepKind::Reach:
        return in.Next(step.window, "control section") && in.NextPoint(step.x, step.z) &&
               in.NextDouble(step.metres, "metres", 0.01, MAX_METRES) && in.Timeout(step.timeout);
    case StepKind::Loop:
    case StepKind::LogState:
    case StepKind::TipKeys:
        return in.End();
    case StepKind::Mark:
        return in.Next(step.text, "text") && in.End();
    case StepKind::Choose:
        return in.Next(step.window, "window") && in.Next(step.child, "drop-down") && in.Next(step.text, "item") &&
               in.End();
    case StepKind::LogCursor:
    case StepKind::LogArrow:
        return in.End();
    case StepKind::WaitCursorMoved:
        return in.NextInt(step.number, "pixels", 1, MAX_PIXELS) && in.Timeout(step.timeout);
    case StepKind::CountHeap:
        return in.NextInt(step.number, "frames", 1, MAX_COUNTED_FRAMES) && in.End();
    case StepKind::ClickRow:
        return in.Next(step.window, "window") && in.Next(step.child, "list") && in.Next(step.text, "row") &&
               in.ButtonEnd(step.button);
    case StepKind::ClickAt:
        return in.Next(step.window, "window") && in.Next(step.child, "child") &&
               in.NextDouble(step.x, "x fraction", 0.0, 1.0) && in.NextDouble(step.z, "y fraction", 0.0, 1.0) &&
               in.ButtonEnd(step.button);
    case StepKind::DragThumb:
        return in.Next(step.window, "window") && in.Next(step.child, "slider") &&
               in.NextDouble(step.x, "fraction across", -MAX_DRAG, MAX_DRAG) && in.End();
    case StepKind::Wheel:
        if (!in.Next(step.window, "window") || !in.Next(step.child, "child") ||
            !in.NextInt(step.number, "notches", -MAX_NOTCHES, MAX_NOTCHES))
            return false;
        // The range allows 0, so a turn of no notches is refused on its own here.
        if (step.number == 0)
            return in.Fail("a wheel step turns at least one notch");
        return in.End();
    case StepKind::LogPoint:
        // The three words are tried before a plain point; step.text records which form was read,
        // e.g. "log_point ahead 5 2" gives value 5 and metres 2. "ahead" refuses a negative
        // distance; "machine" allows one.
        if (in.Skip("ahead")) {
            step.text = "ahead";
            return in.NextDouble(step.value, "metres ahead", 0.0, MAX_METRES) &&
                   in.NextDouble(step.metres, "metres", -MAX_METRES, MAX_METRES) && in.End();
        }
        if (in.Skip("machine")) {
            step.text = "machine";
            return in.NextDouble(step.value, "metres ahead", -MAX_METRES, MAX_METRES) &&
                   in.NextDouble(step.left, "metres left", -MAX_METRES, MAX_METRES) &&
                   in.NextDouble(step.metres, "metres", -MAX_METRES, MAX_METRES) && in.End();
        }
        if (in.Skip("pinned")) {
            step.text = "pinned";
            return in.NextDouble(step.metres, "metres", -MAX_METRES, MAX_METRES) && in.End();
        }
        return in.NextPoint(step.x, step.z) && in.NextDouble(step.metres, "metres", -MAX_METRES, MAX_METRES) &&
               in.End();
    }
    // Reached only by a kind that has no case above.
    return false;
}

// Pairs every loop with its loop_until, and hands each break_if the loop_until of the loop it is
// in; false with the line of one left alone.
bool PairLoops(std::vector<Step>& steps, ParseError& error)
{
    // A stack of open loops, innermost last; each entry gathers the break_ifs read while its loop
    // was innermost.
    struct Open
    {
        std::size_t loop;
        std::vector<std::size_t> breaks;
    };
    std::vector<Open> open;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == StepKind::Loop) {
            // The depth is checked before the push, so MAX_LOOP_DEPTH (8) loops may nest and a
            // ninth fails.
            if (open.size() == static_cast<std::size_t>(MAX_LOOP_DEPTH)) {
                error = {steps[i].line, "loops nested deeper than " + std::to_string(MAX_LOOP_DEPTH)};
                return false;
            }
            open.push_back({i, {}});
        } else if (steps[i].kind == StepKind::BreakIf) {
            if (open.empty()) {
                error = {steps[i].line, "break_if outside a loop"};
                return false;
            }
            // A break_if belongs only to the innermost open loop, so inside a nested loop it
            // leaves just that loop.
            open.back().breaks.push_back(i);
        } else if (steps[i].kind == StepKind::LoopUntil) {
            if (open.empty()) {
                error = {steps[i].line, "loop_until without a loop before it"};
                return false;
            }
            // Links both ways. For loop(0) break_if(1) loop(2) loop_until(3) loop_until(4): 2 and
            // 3 pair, 0 and 4 pair, and step 1 gets 4.
            steps[i].partner = open.back().loop;
            steps[open.back().loop].partner = i;
            for (std::size_t b : open.back().breaks)
                steps[b].partner = i;
            open.pop_back();
        }
    }
    if (!open.empty()) {
        // When several loops are left open, the innermost one's line is reported.
        error = {steps[open.back().loop].line, "loop without a loop_until after it"};
        return false;
    }
    return true;
}

} // namespace

// A linear search; a kind missing from kForms gives "?".
const char* StepName(StepKind kind)
{
    for (const StepForm& form : kForms)
        if (form.kind == kind)
            return form.name;
    return "?";
}

const char* MeasureName(Measure measure)
{
    for (const MeasureForm& form : kMeasures)
        if (form.measure == measure)
            return form.name;
    return "?";
}

bool Compares(double value, Compare compare, double limit)
{
    switch (compare) {
    case Compare::Less:
        return value < limit;
    case Compare::LessEqual:
        return value <= limit;
    case Compare::Greater:
        return value > limit;
    case Compare::GreaterEqual:
        return value >= limit;
    case Compare::Equal:
        // Exact equality on doubles: "speed = 1.3" holds only when the measured value matches
        // exactly.
        return value == limit;
    case Compare::NotEqual:
        return value != limit;
    }
    return false;
}

bool ParseSteps(std::string_view text, std::vector<Step>& steps, ParseError& error)
{
    // On failure, steps keeps the lines read before the faulty one; pairing has not run on them.
    steps.clear();
    if (text.size() > MAX_FILE_BYTES) {
        error = {0, "larger than " + std::to_string(MAX_FILE_BYTES) + " bytes"};
        return false;
    }
    int number = 0;
    std::size_t start = 0;
    // A text ending in '\n' yields no empty last line, since start then equals the size and the
    // loop stops.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // The length is checked before a trailing '\r' is removed, so that byte counts toward the
        // limit.
        if (line.size() > MAX_LINE_BYTES) {
            error = {number, "line longer than " + std::to_string(MAX_LINE_BYTES) + " bytes"};
            return false;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        std::vector<std::string> tokens;
        std::string message;
        if (!Tokenize(line, tokens, message)) {
            error = {number, message};
            return false;
        }
        // '#' counts only as the first character of the first token; later on a line it is an
        // ordinary argument.
        if (tokens.empty() || tokens[0][0] == '#')
            continue;

        Step step;
        step.line = number;
        bool known = false;
        for (const StepForm& form : kForms) {
            if (tokens[0] == form.name) {
                step.kind = form.kind;
                known = true;
            }
        }
        if (!known) {
            error = {number, "unknown step \"" + tokens[0] + "\""};
            return false;
        }
        // message is reused as the reader's message string; tokens moves into the reader.
        LineReader reader(std::move(tokens), message);
        if (!ReadStep(reader, step)) {
            error = {number, message};
            return false;
        }
        steps.push_back(std::move(step));
    }
    // Pairing needs every step in place, so it runs once the last line has been read.
    return PairLoops(steps, error);
}

bool LoadStepFile(const std::string& path, std::vector<Step>& steps, std::string& message)
{
    std::string text;
    int errorNumber = 0;
    // At most MAX_FILE_BYTES are read; ParseSteps checks the same limit again on the text.
    const qw::ReadStatus status = qw::ReadFileCapped(path, text, MAX_FILE_BYTES, nullptr, &errorNumber);
    if (status != qw::ReadStatus::Ok) {
        message = path + ": " + qw::DescribeReadStatus(status, MAX_FILE_BYTES, errorNumber);
        return false;
    }
    ParseError error;
    if (!ParseSteps(text, steps, error)) {
        // Gives "path:12: message" for a line's fault and "path: message" when the line is 0.
        message = path + (error.line > 0 ? ":" + std::to_string(error.line) : std::string()) + ": " + error.message;
        return false;
    }
    return true;
}

} // namespace autopilot
