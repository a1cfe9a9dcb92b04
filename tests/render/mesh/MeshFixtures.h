#pragma once
// Model files for the mesh tests, built in code and written with the model file writer: a quad
// in the plane z = 0 centred at (0, 60, 0), with the options the tests vary.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/QM_File.h"
#include "model/QM_Records.h"

namespace bftest {

struct QuadOptions
{
    std::string name = "Panel";
    std::string parent;
    float half = 20.0f;
    bool normals = true;
    bool tverts = true;
    bool colors = false;
    bool secondChannel = false;
    int backfaceCull = 1;
    bool reversed = false; // faces written clockwise as seen from the camera
    int materialRef = 0;
    std::vector<int> faceIds = {0, 0}; // one per face; faces past the second repeat the two triangles
    int shadeVerts = 1;
};

std::unique_ptr<QM_GeoObject> MakeQuad(const QuadOptions& o);

struct MaterialOptions
{
    std::string diffuseMap = "panel.bmp"; // "" for none
    int subMaterials = 0;
    std::function<void(QM_Material&)> edit; // last changes to the written material
};

// A map of the given kind (1 diffuse, 5 self-illumination, 6 opacity, 9 reflection).
std::unique_ptr<QM_Texture> MakeMap(int kind, const char* bitmap);

std::unique_ptr<QM_Material> MakeQuadMaterial(const MaterialOptions& o = {});

// A file of the given objects and materials, saved at path and loaded back so the
// indexes and the compiled meshes are those the program reads.
std::unique_ptr<QM_File> SaveAndLoad(const std::filesystem::path& path, std::vector<std::unique_ptr<QM_Object>> objects,
                                     std::vector<std::unique_ptr<QM_Material>> materials);

} // namespace bftest
