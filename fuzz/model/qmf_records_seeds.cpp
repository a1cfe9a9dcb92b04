// Seeds for qmf_records: lists written by the record writers, each behind its selector byte.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/model/ModelFixtures.h"

namespace {

bool Save(const std::string& dir, int n, std::uint8_t selector, const std::vector<std::uint8_t>& listBytes)
{
    std::vector<std::uint8_t> seed{selector};
    // The list's owner reads the type code; the seed starts at the version.
    auto body = bftest::WithoutTypeCode(listBytes);
    seed.insert(seed.end(), body.begin(), body.end());
    std::string path = dir + "/seed" + std::to_string(n);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(seed.data(), 1, seed.size(), f) == seed.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    int n = 0;
    bool ok = true;
    for (auto& list : bftest::MakeObjectListsForSeeds())
        ok = Save(dir, n++, 0, bftest::WriteBinary(*list)) && ok;
    QM_MaterialList materials;
    materials.Append(bftest::MakeMaterial("root", 2));
    materials.Append(bftest::MakeMaterial("plain", 0));
    ok = Save(dir, n++, 1, bftest::WriteBinary(materials)) && ok;
    return ok ? 0 : 1;
}
