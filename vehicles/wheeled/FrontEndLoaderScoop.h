#pragma once
// The front-end loader with a bucket: a folding loader whose bucket "scoop" is a dirt scooper that
// digs and dumps every frame. Its bucket tips at most 0.8 rad below level, so from the top of its
// arm it pours into a dump truck's bed. Scripts raise its arm and tilt its bucket. Made by the vehicle
// factory under "FrontEndLoaderScoop".

#include <string>

#include "vehicles/wheeled/FrontEndLoader.h"
#include "vehicles/dirt/IDirtScooper.h"

class FrontEndLoaderScoop : public FrontEndLoader, public IDirtScooper
{
public:
    static const qwTypeRecord& TypeRecord();

    FrontEndLoaderScoop();
    ~FrontEndLoaderScoop() override;

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;

    void OnLoaded() override;
    // 1 with the arm up, -1 at any angle below 0, else 0.
    int GetArmStatus() override;
    bool RaiseArm(bool on, int amount) override;
    // 1 tilted fully up, -1 fully down (as far as the tip limit lets it), else 0.
    int GetScoopStatus() override;
    bool TiltScoop(bool on, int amount) override;

protected:
    // Dumps, then digs.
    void UpdateTool(float dt) override;
};
