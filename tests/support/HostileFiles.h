#pragma once
// Things other than a regular file put where the game expects one of its files: each must be
// refused without being opened (a FIFO blocks the opener, a device never ends).

#include <filesystem>
#include <ostream>
#include <string>

namespace bftest {

enum class Hostile
{
    Folder,
    Fifo,
    DeviceLink, // a symbolic link to /dev/zero
};

// Makes the thing at path (its folder must exist); false when it cannot.
bool MakeHostile(const std::filesystem::path& path, Hostile kind);

inline const char* Name(Hostile kind)
{
    switch (kind) {
    case Hostile::Folder:
        return "Folder";
    case Hostile::Fifo:
        return "Fifo";
    case Hostile::DeviceLink:
        return "DeviceLink";
    }
    return "?";
}

// Every kind, for a table of cases (ValuesIn), and the cases' names.
inline constexpr Hostile kHostileKinds[] = {Hostile::Folder, Hostile::Fifo, Hostile::DeviceLink};
struct HostileCaseName
{
    template <class Info> std::string operator()(const Info& info) const { return Name(info.param); }
};

inline void PrintTo(Hostile kind, std::ostream* out)
{
    *out << Name(kind);
}

} // namespace bftest
