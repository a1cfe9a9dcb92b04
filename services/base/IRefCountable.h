#pragma once
// Intrusive reference count of the level objects and GUI glyphs. An object starts at 0; the owner
// that takes the first reference raises it to 1. Release deletes the object when the count drops
// to 0 or below, so releasing a fresh object (count 0) deletes it.

class IRefCountable
{
public:
    IRefCountable() = default;
    // A copy starts with the source's count, as the GUI's copied glyphs expect.
    IRefCountable(const IRefCountable& other) : refCount_(other.refCount_) {}
    // Assignment copies the object's contents, never its count: the count belongs to the object's
    // owners.
    IRefCountable& operator=(const IRefCountable&) { return *this; }
    virtual ~IRefCountable() = default;

    int AddRef() { return ++refCount_; }
    // Returns the count left, or 0 when the object was deleted.
    int Release();
    int GetRefCount() const { return refCount_; }

protected:
    int refCount_ = 0;
};

// Holds one reference to an IRefCountable-derived object (or any type with AddRef/Release).
template <typename T> class qwRefPtr
{
public:
    qwRefPtr() = default;
    qwRefPtr(T* p) : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    qwRefPtr(const qwRefPtr& o) : qwRefPtr(o.p_) {}
    qwRefPtr(qwRefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~qwRefPtr() { Reset(); }
    qwRefPtr& operator=(qwRefPtr o) noexcept
    {
        T* t = p_;
        p_ = o.p_;
        o.p_ = t;
        return *this;
    }
    void Reset()
    {
        if (T* p = p_) {
            p_ = nullptr;
            p->Release();
        }
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};
