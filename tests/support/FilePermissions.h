#pragma once
// Makes file permissions bind the test's own thread. The tests run as root, whose capabilities to
// override file permissions make a mode-000 file readable and a read-only folder writable; while
// one of these lives, the calling thread has neither capability in effect, so such files and
// folders really fail as they would for a player. The capabilities come back when it ends.

namespace bftest {

class PermissionsBind
{
public:
    PermissionsBind();
    ~PermissionsBind();
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

    // Whether file permissions now bind the calling thread: false when it keeps a capability to
    // override them that could not be dropped (a test then skips, saying why).
    bool Binds() const;

private:
    bool dropped_ = false;
};

} // namespace bftest
