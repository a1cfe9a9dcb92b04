// Seeds for qmf_file: the golden fixture and a few small whole model files.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/model/ModelFileFixtures.h"
#include "tests/support/model/ModelFixtures.h"

namespace {

bool Save(const std::string& dir, int n, const std::vector<std::uint8_t>& bytes)
{
    std::string path = dir + "/seed" + std::to_string(n);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    std::vector<std::unique_ptr<QM_File>> files;
    files.push_back(bftest::MakeGoldenModel());
    files.push_back(bftest::MakeGridModel(1, 3, 2));
    auto scene = std::make_unique<QM_File>();
    scene->SetScene(std::make_unique<QM_Scene>(bftest::MakeScene()));
    files.push_back(std::move(scene));
    auto points = std::make_unique<QM_File>();
    auto list = std::make_unique<QM_ObjectList>();
    list->Append(bftest::MakeAttachmentPoint("att-point1", "type=N W HP\r\nset=1 2 3\r\nsize=4\r\n"));
    list->Append(bftest::MakeAttachmentPoint("att-point2", "set=2 1\r\n"));
    list->Append(bftest::MakeAttachmentPoint("att-point3", nullptr));
    points->SetObjectList(std::move(list));
    files.push_back(std::move(points));
    int n = 0;
    bool ok = true;
    for (auto& f : files) {
        auto bytes = bftest::SaveToBytes(*f);
        ok = !bytes.empty() && Save(dir, n++, bytes) && ok;
    }
    return ok ? 0 : 1;
}
