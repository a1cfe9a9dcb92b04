#pragma once
// A billboard drawn with the translation of the view removed: it keeps its place relative to the
// camera however the camera moves. The sun's flare layers and flare holder derive from it.

#include "render/billboard/qwBillboard.h"

class qwRotationOnlyBillboard : public qwBillboard
{
public:
    qwRotationOnlyBillboard() = default;
    ~qwRotationOnlyBillboard() override;

    bool Render(qwRenderContext& ctx) override;
};
