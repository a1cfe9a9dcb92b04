#pragma once
// The sedan: a four-wheeled car with the common driving controls and a parking brake, made by the
// vehicle factory under "Sedan". Its object type is its own, so zone queries for the working
// machines pass it by.

#include <string>

#include "vehicles/base/qwVehicle.h"

class Ventura : public qwVehicle
{
public:
    static constexpr int kObjectType = 5;
    static const qwTypeRecord& TypeRecord();

    Ventura();

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;

    // The outputs in their registration order, then their "Common" bindings in the wiring order.
    void WireControls();
};
