/*
 * Keeps two maps of creators, one keyed by kind number and one by section word, both filled by
 * RegisterKinds the first time either getter is called. CreateFromText and CreateFromBinary read
 * the key, look up its creator and build the record inside a depth guard. The guard turns a thrown
 * exception into a failed read. CreateDefault looks up the same creator and builds a glyph without
 * reading anything.
 */
#include "gui/core/guiCreator.h"

#include "gui/core/guiGlyph.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/TextReader.h"

#include <exception>

namespace gui {

namespace {

// Both maps sit in one function-local static, so they exist before any registration, whatever the
// static initialisation order.
struct Registries
{
    BinaryRegistry binary;
    TextRegistry text;
};

Registries& Raw()
{
    static Registries registries;
    return registries;
}

void EnsureRegistered()
{
    // The comma expression runs RegisterKinds once, under the language's guarded static
    // initialisation. RegisterCreator writes through Raw(), not the getters, so registering never
    // re-enters this guard.
    static const bool registered = (RegisterKinds(), true);
    (void)registered;
}

// A word from a file, fit for a diagnostic line.
std::string Printable(std::string_view word)
{
    // For example, a 50-character word prints as its first 40 characters plus "...", with every
    // byte outside printable ASCII shown as '?'.
    std::string out;
    for (char c : word.substr(0, 40))
        out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    if (word.size() > 40)
        out += "...";
    return out;
}

template <typename Reader, typename Make> guiGlyph* CreateRecord(Reader& in, const Make& make)
{
    // Nested child records come back through here, so this check bounds recursion at kMaxDepth.
    if (!in.Context().EnterRecord()) {
        in.Fail("records nested deeper than " + std::to_string(LayoutContext::kMaxDepth));
        return nullptr;
    }
    guiGlyph* glyph = nullptr;
    try {
        glyph = make();
    } catch (const std::exception& e) {
        // Only library code throws (allocation); the partly built glyph is already freed.
        in.Fail(std::string("the record could not be built: ") + e.what());
    }
    // LeaveRecord runs whether make returned a glyph, returned null or threw, so the depth count
    // stays balanced.
    in.Context().LeaveRecord();
    return glyph;
}

} // namespace

BinaryRegistry& GetBinaryRegistry()
{
    EnsureRegistered();
    return Raw().binary;
}

TextRegistry& GetTextRegistry()
{
    EnsureRegistered();
    return Raw().text;
}

void RegisterCreator(const guiCreator& creator)
{
    const qwTypeRecord& record = creator.GetTypeRecord();
    // A later creator with the same number or word replaces the earlier one in that map.
    Raw().binary[record.GetKind()] = &creator;
    Raw().text[record.GetName()] = &creator;
}

guiGlyph* CreateFromText(TextReader& in)
{
    std::string word;
    if (!in.Word(word))
        return nullptr;
    const TextRegistry& registry = GetTextRegistry();
    const auto it = registry.find(word);
    if (it == registry.end()) {
        in.Fail("unknown section word \"" + Printable(word) + "\"");
        return nullptr;
    }
    return CreateRecord(in, [&] { return it->second->CreateFromText(in); });
}

guiGlyph* CreateFromBinary(BinaryReader& in)
{
    std::int32_t kind = 0;
    if (!in.Int(kind))
        return nullptr;
    const BinaryRegistry& registry = GetBinaryRegistry();
    const auto it = registry.find(kind);
    if (it == registry.end()) {
        in.Fail("unknown kind number " + std::to_string(kind));
        return nullptr;
    }
    return CreateRecord(in, [&] { return it->second->CreateFromBinary(in); });
}

guiGlyph* CreateDefault(const qwTypeRecord& record, const guiCoord& position, const guiCoord& size)
{
    const BinaryRegistry& registry = GetBinaryRegistry();
    const auto it = registry.find(record.GetKind());
    // A record whose number is taken by another creator's record gets null rather than a glyph of
    // the wrong kind.
    if (it == registry.end() || &it->second->GetTypeRecord() != &record)
        return nullptr;
    try {
        return it->second->CreateDefault(position, size);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace gui
