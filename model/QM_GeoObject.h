#pragma once
// A named object of the model's object list that nests one transform and one mesh: the visible
// geometry the renderer compiles.

#include "model/QM_Mesh.h"
#include "model/QM_NodeTM.h"

class QM_GeoObject : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 2;
    static constexpr std::int32_t kVersion = 4;

    QM_GeoObject() : QM_Object(kTypeCode, kVersion) {}

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    QM_Text parent;
    std::uint8_t shadeVerts = 0;
    QM_NodeTM nodeTM;
    QM_Mesh mesh;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};
