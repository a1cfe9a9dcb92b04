#pragma once
// Base of everything the renderer shares between holders: scene objects, textures, fonts and
// images. One intrusive count; the object deletes itself when a release brings the count to zero
// or below, so a freshly made object (count 0) dies on its first release.

#include <cstdint>
#include <string>

#include "services/base/qwBCObject.h"

class qwGraphicsObject : public qwBCObject
{
public:
    qwGraphicsObject() = default;
    qwGraphicsObject(const qwGraphicsObject&) = delete;
    qwGraphicsObject& operator=(const qwGraphicsObject&) = delete;
    ~qwGraphicsObject() override = default;

    virtual void RestoreTree() {}
    virtual void InvalidateTree() {}
    virtual std::string GetDescription() const { return {}; }

    // The count before the increment.
    std::int32_t Retain() { return refCount_++; }
    // The new count, or 0 when this release destroyed the object.
    std::int32_t Release()
    {
        if (--refCount_ <= 0) {
            delete this;
            return 0;
        }
        return refCount_;
    }
    std::int32_t GetRefCount() const { return refCount_; }

private:
    std::int32_t refCount_ = 0;
};
