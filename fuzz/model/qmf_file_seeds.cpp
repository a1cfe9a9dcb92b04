// Seeds for qmf_file: the golden fixture, a few small whole model files, a mesh of two mapping
// channels and a header cut short.

#include "tests/support/ByteBuilder.h"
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
    // Two mapping channels whose first channel's faces reach into the second channel's vertices.
    auto channels = std::make_unique<QM_File>();
    auto geo = bftest::MakeGeoObject("boom", nullptr);
    geo->mesh = bftest::MakeFullMesh();
    geo->mesh.channelTFaces[1].c = 2;
    auto channelList = std::make_unique<QM_ObjectList>();
    channelList->Append(std::move(geo));
    channels->SetObjectList(std::move(channelList));
    files.push_back(std::move(channels));
    for (auto& f : files)
        out.Add(bftest::SaveToBytes(*f));
    // A header claiming more user data than the file holds, over a whole object list.
    auto list3 = bftest::MakeObjectListOfGeoObjects(1);
    out.Add(bftest::ByteBuilder().Str("QMI").U32(1).U32(1000).Bytes(bftest::WriteBinary(*list3)).Data());
    return out.Finish();
}
