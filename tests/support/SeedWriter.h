#pragma once
// The body of a fuzz target's seeds program: takes the corpus folder from the command line and
// writes one file per seed ("seed0", "seed1", ...).
//
//   int main(int argc, char** argv) { bftest::SeedWriter out(argc, argv); out.Add(bytes); return out.Finish(); }

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bftest {

class SeedWriter
{
public:
    SeedWriter(int argc, char** argv);
    void Add(std::string_view bytes);
    void Add(const std::vector<std::uint8_t>& bytes);
    // The program's exit code: 0 when every seed was written.
    int Finish() const { return ok_ ? 0 : 1; }

private:
    std::string dir_;
    int count_ = 0;
    bool ok_ = true;
};

} // namespace bftest
