#pragma once
// The holder of transparent objects: it draws its members back to front after the opaque roots
// (sort key 50). Members hold one reference each and are in neither the part nor the child list;
// their sort keys are overwritten by every pass.

#include <vector>

#include "render/scene/qw3DObject.h"

class qw3DAlphaSorter : public qw3DObject
{
public:
    static constexpr std::int32_t DefaultSortKey = 50;

    qw3DAlphaSorter();
    ~qw3DAlphaSorter() override;

    bool Update(qwUpdateContext& ctx) override;
    bool Render(qwRenderContext& ctx) override;
    void OnInvalidate() override;
    void OnRestore() override;

    // Refuses null, this sorter and its ancestors, like AddChild.
    bool AddObject(qw3DObject* object);
    void RemoveObject(qw3DObject* object);
    std::uint32_t GetMemberCount() const { return static_cast<std::uint32_t>(members_.size()); }
    qw3DObject* GetMember(std::uint32_t index) const { return index < members_.size() ? members_[index] : nullptr; }

protected:
    bool Holds(const qw3DObject* object) const override;

private:
    std::vector<qw3DObject*> members_;
    std::vector<qw3DObject*> drawList_; // reused by every pass, so drawing never allocates
};
