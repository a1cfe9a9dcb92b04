/*
 * Holds the physics world settings record, with defaults of 1.0 for scale, tolerance, drag and
 * frequencies. Unlike the rigid-body classes, its constructor leaves storesSize_ unchanged.
 */
#pragma once
// The physics world settings a model carries: gravity, scale, tolerances, drag and deactivation.

#include "model/QM_Object.h"

class QM_HavokSimulation : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 30;
    static constexpr std::int32_t kVersion = 2;

    QM_HavokSimulation() : QM_Object(kTypeCode, kVersion) {}

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    // Worked sum: 4 for the name prefix, 12 for gravity, seven 4-byte floats (28), two 4-byte ints
    // (8) and three flag bytes (3), for a total of 55.
    std::uint64_t BodyBytes() const override { return 55 + NameLength(); }

    float gravity[3] = {0, 0, 0};
    float worldScale = 1.0f;
    float simTolerance = 1.0f;
    std::int32_t resolver = 2;
    std::uint8_t includeDrag = 0;
    float linearDrag = 1.0f;
    float angularDrag = 1.0f;
    std::uint8_t includeDeactivator = 0;
    float shortFrequency = 1.0f;
    float longFrequency = 1.0f;
    std::uint8_t useFastSubspace = 0;
    float updatesPerTimeStep = 1.0f;
    std::int32_t numCollisionPairs = 0;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};
