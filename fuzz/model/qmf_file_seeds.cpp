// Seeds for qmf_file: the golden fixture and a few small whole model files.

#include "tests/support/SeedWriter.h"
#include "tests/support/model/ModelFileFixtures.h"
#include "tests/support/model/ModelFixtures.h"

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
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
    for (auto& f : files)
        out.Add(bftest::SaveToBytes(*f));
    return out.Finish();
}
