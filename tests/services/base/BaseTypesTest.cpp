/*
 * Tests small base types: intrusive reference counting and the smart pointer built on it, a
 * singleton base that records its one live instance, type records linked to a parent, and a global
 * event registry keyed by id. The event test adds listeners and removes them again, so the
 * registry is left as it was found.
 */
#include "services/base/IRefCountable.h"
#include "services/base/qwEvent.h"
#include "services/base/qwSingleton.h"
#include "services/base/qwTypeRecord.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The destructor counts into an outside int, so a test can see exactly when Release deletes the
// object.
struct Counted : IRefCountable
{
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};

TEST(RefCount, ReleaseOfAFreshObjectDeletesIt)
{
    int deaths = 0;
    Counted* c = new Counted(&deaths);
    EXPECT_EQ(c->GetRefCount(), 0);
    // A fresh object has a count of 0, and releasing it at that count still deletes it.
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST(RefCount, LastReleaseDeletesAndCopiesCarryTheCount)
{
    int deaths = 0;
    Counted* c = new Counted(&deaths);
    c->AddRef();
    c->AddRef();
    // Two AddRefs give 2, and one Release returns the remaining 1 without deleting.
    EXPECT_EQ(c->Release(), 1);
    EXPECT_EQ(deaths, 0);

    // Copy construction takes over the source's count of 1, unlike assignment below.
    Counted copy(*c);
    EXPECT_EQ(copy.GetRefCount(), 1);
    Counted other(&deaths);
    other = *c;
    EXPECT_EQ(other.GetRefCount(), 0) << "assignment keeps the object's own count";

    // The original still holds 1, so this Release deletes it. The two stack copies add their own
    // deaths only when the test ends, after this check.
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST(RefCount, RefPtrHoldsOneReference)
{
    int deaths = 0;
    {
        qwRefPtr<Counted> a(new Counted(&deaths));
        // Copying the pointer adds a reference and Reset drops one. Leaving the scope drops the
        // last reference and deletes the object.
        qwRefPtr<Counted> b = a;
        EXPECT_EQ(a->GetRefCount(), 2);
        b.Reset();
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

struct Manager : qwSingleton<Manager>
{
    virtual ~Manager() = default;
    int value = 7;
};

TEST(Singleton, RecordsAndClearsTheInstance)
{
    // Construction records the instance and destruction clears it, so the getter is null both
    // before and after the scope.
    EXPECT_EQ(Manager::GetInstance(), nullptr);
    {
        Manager m;
        EXPECT_EQ(Manager::GetInstance(), &m);
        EXPECT_EQ(Manager::GetInstance()->value, 7);
    }
    EXPECT_EQ(Manager::GetInstance(), nullptr);
}

TEST(TypeRecord, KeepsNameKindAndParent)
{
    static const qwTypeRecord glyph("[Glyph]", 1, nullptr);
    static const qwTypeRecord window("[Window]", 10, &glyph);
    EXPECT_EQ(window.GetName(), "[Window]");
    EXPECT_EQ(window.GetKind(), 10);
    EXPECT_EQ(window.GetParent(), &glyph);
    // IsA follows the parent link upward only; a parent is not a kind of its child.
    EXPECT_TRUE(window.IsA(&glyph));
    EXPECT_FALSE(glyph.IsA(&window));
}

TEST(Events, DispatchReachesListenersOfTheIdInOrder)
{
    DispatchEvent(qwEvent(-1)); // nobody listens: nothing happens
    std::vector<std::string> got;
    // Listeners for id 5 run in the order they were added. The value 3 is appended after the text,
    // giving "a:x3". Listener c is on id 6 and does not run.
    int a = AddEventListener(5, [&](qwEvent e) { got.push_back("a:" + e.GetText() + std::to_string(e.GetValue())); });
    int b = AddEventListener(5, [&](qwEvent e) { got.push_back("b:" + e.GetText()); });
    int c = AddEventListener(6, [&](qwEvent) { got.push_back("c"); });
    // An empty listener still gets an id, which is removed at the end, but dispatch passes over
    // it.
    int d = AddEventListener(5, qwEventListener()); // empty: skipped
    DispatchEvent(qwEvent(5, "x", 3));
    EXPECT_EQ(got, (std::vector<std::string>{"a:x3", "b:x"}));
    RemoveEventListener(a);
    got.clear();
    DispatchEvent(qwEvent(5, "y"));
    EXPECT_EQ(got, (std::vector<std::string>{"b:y"}));
    // The listeners capture the local vector by reference, so they must be removed before it goes
    // out of scope.
    RemoveEventListener(b);
    RemoveEventListener(c);
    RemoveEventListener(d);
}

} // namespace
