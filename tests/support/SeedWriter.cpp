/*
 * Writes each added byte string to its own numbered file in the folder named by the first
 * argument, folding every failure into one flag that Finish turns into the exit code.
 */
#include "tests/support/SeedWriter.h"

#include <cstdio>

namespace bftest {

SeedWriter::SeedWriter(int argc, char** argv)
{
    // With no folder argument, Add writes nothing and Finish returns 1.
    if (argc < 2)
        ok_ = false;
    else
        dir_ = argv[1];
}

void SeedWriter::Add(std::string_view bytes)
{
    if (dir_.empty())
        return;
    std::string path = dir_ + "/seed" + std::to_string(count_++);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        ok_ = false;
    if (f && std::fclose(f) != 0)
        ok_ = false;
}

void SeedWriter::Add(const std::vector<std::uint8_t>& bytes)
{
    Add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace bftest
