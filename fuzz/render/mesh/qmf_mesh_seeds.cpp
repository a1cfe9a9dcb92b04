// Seeds for qmf_mesh: the panel files of the mesh tests (plain, with colours and a second
// channel, with sub-materials), the golden fixture and a grid.

#include "tests/render/mesh/MeshFixtures.h"
#include "tests/support/SeedWriter.h"
#include "tests/support/model/ModelFileFixtures.h"

namespace {

std::unique_ptr<QM_File> Panel(const bftest::QuadOptions& q, const bftest::MaterialOptions& m)
{
    auto file = std::make_unique<QM_File>("panel.qmf");
    auto list = std::make_unique<QM_ObjectList>();
    list->Append(bftest::MakeQuad(q));
    auto mats = std::make_unique<QM_MaterialList>();
    mats->Append(bftest::MakeQuadMaterial(m));
    file->SetMaterialList(std::move(mats));
    file->SetObjectList(std::move(list));
    file->BuildIndex();
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    bftest::QuadOptions colours;
    colours.colors = true;
    colours.secondChannel = true;
    bftest::QuadOptions box;
    box.faceIds = {0, 5};
    bftest::MaterialOptions subs;
    subs.subMaterials = 2;
    std::vector<std::unique_ptr<QM_File>> files;
    files.push_back(Panel({}, {}));
    files.push_back(Panel(colours, {}));
    files.push_back(Panel(box, subs));
    files.push_back(bftest::MakeGoldenModel());
    files.push_back(bftest::MakeGridModel(2, 3, 2));
    for (auto& f : files)
        out.Add(bftest::SaveToBytes(*f));
    return out.Finish();
}
