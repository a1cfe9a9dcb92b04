#pragma once
// The static record each GUI kind and vehicle kind registers: a name, a kind number and the
// parent kind's record. Records are built once (function-local statics where another static may
// need them first) and live until exit.

#include <string>
#include <string_view>

class qwTypeRecord
{
public:
    qwTypeRecord(std::string_view name, int kind, const qwTypeRecord* parent);
    virtual ~qwTypeRecord();

    const std::string& GetName() const { return name_; }
    int GetKind() const { return kind_; }
    const qwTypeRecord* GetParent() const { return parent_; }
    // True when this record is the given one or derives from it through its parents.
    bool IsA(const qwTypeRecord* other) const;

private:
    std::string name_;
    int kind_ = 0;
    const qwTypeRecord* parent_ = nullptr;
};
