/*
 * Makes one non-regular thing at a path and reports whether it was made, turning library errors
 * into false rather than exceptions.
 */
#include "tests/support/HostileFiles.h"

#include <sys/stat.h>

namespace bftest {

bool MakeHostile(const std::filesystem::path& path, Hostile kind)
{
    std::error_code ec;
    switch (kind) {
    case Hostile::Folder:
        // False also when something already exists at the path.
        return std::filesystem::create_directory(path, ec);
    case Hostile::Fifo:
        return ::mkfifo(path.c_str(), 0644) == 0;
    case Hostile::DeviceLink:
        std::filesystem::create_symlink("/dev/zero", path, ec);
        return !ec;
    }
    return false;
}

} // namespace bftest
