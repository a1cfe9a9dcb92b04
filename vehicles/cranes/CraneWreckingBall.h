#pragma once
// The wrecking-ball crane: its cable carries the ball body "wreckingball" that knocks buildings
// down (the jobsite's buildings recognise hits by that body). Made by the vehicle factory under
// "CraneWreckingBall".

#include <string>

#include "vehicles/cranes/Crane.h"

class CraneWreckingBall : public Crane
{
public:
    static const qwTypeRecord& TypeRecord();

    CraneWreckingBall();

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;

    // The crane's frame, then the ball's swing damped.
    void Update(float dt) override;
    void WireControls();
};
