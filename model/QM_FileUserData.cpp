// The attachment points' user data: lines of "key=value value ..." that the exporting artist
// typed, ended by CR LF. "type" sets flags, "set" groups points, "size" gives the file a number.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"

namespace {

constexpr std::size_t kMaxToken = 255;
constexpr std::size_t kMaxPointName = 79;
constexpr int kNoStop = -1;

// A cursor over one user-data text. A token ends at the delimiter (stepped over), before the stop
// character, or at the end; CR and LF are dropped from it. A key has no stop character, so the LF
// that ends the previous line vanishes from the next key, while the CR ends a value list.
class Cursor
{
public:
    explicit Cursor(const std::string& text) : text_(text) {}

    bool NextToken(char delimiter, int stop, std::string& token)
    {
        token.clear();
        if (pos_ >= text_.size())
            return false;
        if (stop != kNoStop && text_[pos_] == static_cast<char>(stop)) {
            ++pos_;
            return false;
        }
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == delimiter) {
                ++pos_;
                break;
            }
            if (stop != kNoStop && c == static_cast<char>(stop))
                break;
            ++pos_;
            // Past the limit the token is cut; the rest of it is still consumed.
            if (c != '\r' && c != '\n' && token.size() < kMaxToken)
                token.push_back(c);
        }
        return true;
    }

    bool NextValue(std::string& value) { return NextToken(' ', '\r', value); }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
};

std::uint32_t FlagOfWord(const std::string& word)
{
    static const struct
    {
        const char* word;
        std::uint32_t flag;
    } kFlags[] = {
        {"N", QM_File::kTypeN},   {"W", QM_File::kTypeW},   {"T", QM_File::kTypeT},   {"S", QM_File::kTypeS},
        {"OS", QM_File::kTypeOS}, {"WS", QM_File::kTypeWS}, {"SP", QM_File::kTypeSP}, {"SB", QM_File::kTypeSB},
        {"HP", QM_File::kTypeHP}, {"WH", QM_File::kTypeWH}, {"WA", QM_File::kTypeWA}, {"WF", QM_File::kTypeWF},
    };
    for (const auto& f : kFlags) {
        if (word == f.word)
            return f.flag;
    }
    return 0;
}

// The leading integer of a value as the C library reads it (blanks, a sign, digits; 0 when there
// are none), held inside the 32-bit range instead of overflowing.
std::int32_t LeadingInteger(const std::string& value)
{
    std::size_t i = 0;
    while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i])))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    std::int64_t n = 0;
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = std::min<std::int64_t>(n * 10 + (value[i] - '0'), kLimit);
    n = negative ? -n : n;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void QM_File::ParseUserData()
{
    for (QM_AttachmentPt* point : AttachmentPoints()) {
        point->typeFlags = 0;
        point->setCount = 0;
        std::fill(std::begin(point->setFirst), std::end(point->setFirst), -1);
        std::fill(std::begin(point->setSecond), std::end(point->setSecond), -1);
    }
    for (QM_AttachmentPt* point : AttachmentPoints()) {
        if (point->userData)
            ParseOne(*point, *point->userData);
    }
}

void QM_File::ParseOne(QM_AttachmentPt& point, const std::string& text)
{
    Cursor cursor(text);
    std::string key, value;
    while (cursor.NextToken('=', kNoStop, key)) {
        if (key == "type") {
            while (cursor.NextValue(value))
                point.typeFlags |= FlagOfWord(value);
        } else if (key == "set") {
            // The first value names the owner of the set, the second and third its members; a
            // member that is not found keeps its slot at -1. A line whose owner is unknown, or
            // whose owner already holds all its sets, changes nothing.
            QM_AttachmentPt* owner = nullptr;
            int slot = -1;
            bool ignored = false;
            for (int k = 0; cursor.NextValue(value); ++k) {
                if (ignored || k > 2)
                    continue;
                const std::string pointName = ("att-point" + value).substr(0, kMaxPointName);
                const std::int32_t found = FindAttachmentPoint(pointName.c_str());
                if (k == 0) {
                    owner = GetAttachmentPoint(found);
                    if (!owner || owner->setCount >= QM_AttachmentPt::kMaxSets) {
                        ignored = true;
                        continue;
                    }
                    slot = owner->setCount++;
                } else if (found >= 0) {
                    (k == 1 ? owner->setFirst : owner->setSecond)[slot] = found;
                }
            }
        } else if (key == "size") {
            while (cursor.NextValue(value))
                sizeValue_ = LeadingInteger(value);
        }
        // Any other key takes no value: its value text becomes part of the next key.
    }
}
