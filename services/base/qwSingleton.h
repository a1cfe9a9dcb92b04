#pragma once
// Base of every manager: the constructor records the one live instance of T, the destructor clears
// it. Building a second T replaces the pointer; nothing in the program does that.

template <typename T> class qwSingleton
{
public:
    // The live instance, or null before it is built and after it is destroyed.
    static T* GetInstance() { return static_cast<T*>(s_instance); }

protected:
    qwSingleton() { s_instance = this; }
    ~qwSingleton()
    {
        if (s_instance == this)
            s_instance = nullptr;
    }
    qwSingleton(const qwSingleton&) = delete;
    qwSingleton& operator=(const qwSingleton&) = delete;

private:
    // Kept as the base pointer and cast on the way out, so no cast happens while T is still being
    // built.
    static inline qwSingleton* s_instance = nullptr;
};
