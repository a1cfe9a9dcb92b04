/*
 * Reads the replay's step files. ParseSteps cuts the text into lines, Tokenize splits each line
 * into words and quoted texts, the first token is matched against kForms to give the step's kind,
 * and ReadStep then takes that kind's arguments through a LineReader that checks counts and number
 * ranges. The first fault stops the parse and is reported with its line number. LoadStepFile reads
 * the file under the same size cap and puts the file's path, and the line when there is one, in
 * front of the message.
 */
#include "app/AutopilotSteps.h"

#include "services/base/qwPath.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace autopilot {

namespace {

// One row of the name table: StepName reads it from kind to name, and ParseSteps from name to
// kind.
struct StepForm
{
    StepKind kind;
    const char* name;
};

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
};

// Argument ranges: key numbers 1 to 255, objectives 0 to 9999, moved distances 0 to 100000 metres.
constexpr int MAX_KEY = 255;
constexpr int MAX_OBJECTIVE = 9999;
constexpr double MAX_METRES = 100000.0;

// Splits a line into words and quoted texts; false with a message when a quote is left open.
bool Tokenize(std::string_view line, std::vector<std::string>& tokens, std::string& message)
{
    // Only space and tab separate tokens. Inside quotes a backslash before a quote or a backslash
    // gives that character, so "a\"b" gives a"b; any other backslash is kept as it is. A bare ""
    // gives an empty token.
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        std::string token;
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
            // A closing quote must be followed by a blank or the line's end, so "ab"c is refused.
            // An unquoted word treats quotes as ordinary characters, so ab"c is one token.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                message = "no blank after a quoted text";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                token += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

std::optional<int> ToInt(const std::string& token, int lowest, int highest)
{
    int value = 0;
    const char* end = token.data() + token.size();
    // from_chars takes no leading blanks or '+', and the ptr check refuses trailing text: "12x"
    // stops at 'x' and gives nullopt.
    auto [ptr, ec] = std::from_chars(token.data(), end, value);
    if (ec != std::errc() || ptr != end || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<double> ToDouble(const std::string& token, double lowest, double highest)
{
    double value = 0.0;
    const char* end = token.data() + token.size();
    // With the fixed format an exponent is not read: "1e3" stops at 'e', so the end check refuses
    // it. isfinite turns away inf and nan.
    auto [ptr, ec] = std::from_chars(token.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// One line's step, read from its tokens (the first is the step's name).
class LineReader
{
public:
    LineReader(std::vector<std::string> tokens, std::string& message) : tokens_(std::move(tokens)), message_(message) {}

    bool Next(std::string& out, const char* what)
    {
        if (at_ >= tokens_.size())
            return Fail(std::string("missing argument: ") + what);
        out = tokens_[at_++];
        return true;
    }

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

    // The optional timeout, and nothing after it.
    bool Timeout(double& out)
    {
        // A missing timeout leaves out unchanged, so the Step keeps DEFAULT_TIMEOUT; a given one
        // must lie between 0.001 and MAX_TIMEOUT.
        if (at_ < tokens_.size() && !NextDouble(out, "timeout", 0.001, MAX_TIMEOUT))
            return false;
        return End();
    }

    bool End()
    {
        if (at_ < tokens_.size())
            return Fail("too many arguments (\"" + tokens_[at_] + "\" and on)");
        return true;
    }

    // Always returns false, so a reader call chained with && stops the chain with its message
    // already set in the caller's string.
    bool Fail(const std::string& message)
    {
        message_ = message;
        return false;
    }

private:
    std::vector<std::string> tokens_;
    // Starts at 1: token 0 is the step's name, already matched.
    std::size_t at_ = 1;
    std::string& message_;
};

// Only codes 32 to 126 pass, so a space passes but a tab or any byte above 126 does not.
bool IsTypeable(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 32 || c > 126)
            return false;
    return true;
}

// Screenshots land in the game's screenshot folder: a plain file name, nothing that climbs out.
bool IsPlainName(const std::string& name)
{
    // With only letters, digits, '_', '-' and '.' allowed, a slash or backslash cannot appear. A
    // leading '.' is refused, which also rules out "." and "..".
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

// step.kind is set before this call. Each case reads its arguments in file order and ends with End
// or Timeout, so extra tokens are refused.
bool ReadStep(LineReader& in, Step& step)
{
    switch (step.kind) {
    case StepKind::WaitWindow:
    case StepKind::WaitHidden:
        return in.Next(step.window, "window") && in.Timeout(step.timeout);
    case StepKind::Click:
        return in.Next(step.window, "window") && in.Next(step.child, "child") && in.End();
    case StepKind::Key:
        return in.NextInt(step.number, "key number", 1, MAX_KEY) && in.End();
    case StepKind::HoldControl: {
        std::string until, condition;
        if (!in.Next(step.window, "control section") || !in.Next(step.child, "control name") ||
            !in.Next(until, "until"))
            return false;
        if (until != "until")
            return in.Fail("expected \"until\", found \"" + until + "\"");
        if (!in.Next(condition, "condition"))
            return false;
        // For example, hold_control Common "Throttle Up" until moved 5 30 gives window Common,
        // child Throttle Up, condition Moved, metres 5 and timeout 30.
        bool ok = false;
        if (condition == "objective") {
            step.condition = ConditionKind::Objective;
            ok = in.NextInt(step.number, "objective", 0, MAX_OBJECTIVE);
        } else if (condition == "shown" || condition == "hidden") {
            step.condition = condition == "shown" ? ConditionKind::Shown : ConditionKind::Hidden;
            ok = in.Next(step.text, "window");
        } else if (condition == "moved") {
            step.condition = ConditionKind::Moved;
            ok = in.NextDouble(step.metres, "metres", 0.0, MAX_METRES);
        } else {
            return in.Fail("unknown condition \"" + condition + "\"");
        }
        return ok && in.Timeout(step.timeout);
    }
    case StepKind::Type:
        if (!in.Next(step.text, "text") || !in.End())
            return false;
        // A quoted "" passes the tokenizer but is refused here as empty.
        if (step.text.empty() || !IsTypeable(step.text))
            return in.Fail("the text to type must be printable ASCII");
        return true;
    case StepKind::WaitObjective:
        return in.NextInt(step.number, "objective", 0, MAX_OBJECTIVE) && in.Timeout(step.timeout);
    case StepKind::ExpectText:
        return in.Next(step.window, "window") && in.Next(step.child, "child") && in.Next(step.text, "text") &&
               in.Timeout(step.timeout);
    case StepKind::LogText:
        return in.Next(step.window, "window") && in.Next(step.child, "child") && in.End();
    case StepKind::Screenshot:
        if (!in.Next(step.text, "name") || !in.End())
            return false;
        if (!IsPlainName(step.text))
            return in.Fail("a screenshot name is letters, digits, '_', '-' and '.', not starting with '.'");
        return true;
    }
    return false;
}

} // namespace

const char* StepName(StepKind kind)
{
    for (const StepForm& form : kForms)
        if (form.kind == kind)
            return form.name;
    // Only reached for a kind that has no row in kForms.
    return "?";
}

bool ParseSteps(std::string_view text, std::vector<Step>& steps, ParseError& error)
{
    // Cleared first. On a failure, steps still holds the steps read before the faulty line.
    steps.clear();
    if (text.size() > MAX_FILE_BYTES) {
        error = {0, "larger than " + std::to_string(MAX_FILE_BYTES) + " bytes"};
        return false;
    }
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // A final newline adds no empty line, because start then equals the size. Blank and
        // comment lines still count towards the line numbers.
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Measured before a trailing '\r' is cut, so the '\r' counts towards the limit.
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
        // A line is a comment only when its first token starts with '#'; a '#' later in the line
        // is an ordinary character. For an empty first token, [0] reads the string's terminating
        // null, which is not '#'.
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
        // The reader writes its failure into message, which is then copied into error.
        LineReader reader(std::move(tokens), message);
        if (!ReadStep(reader, step)) {
            error = {number, message};
            return false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

bool LoadStepFile(const std::string& path, std::vector<Step>& steps, std::string& message)
{
    std::string text;
    int errorNumber = 0;
    // Reads at most MAX_FILE_BYTES. Any status other than Ok is turned into text by
    // DescribeReadStatus, using the error number it reports.
    const qw::ReadStatus status = qw::ReadFileCapped(path, text, MAX_FILE_BYTES, nullptr, &errorNumber);
    if (status != qw::ReadStatus::Ok) {
        message = path + ": " + qw::DescribeReadStatus(status, MAX_FILE_BYTES, errorNumber);
        return false;
    }
    ParseError error;
    if (!ParseSteps(text, steps, error)) {
        message = path + (error.line > 0 ? ":" + std::to_string(error.line) : std::string()) + ": " + error.message;
        return false;
    }
    return true;
}

} // namespace autopilot
