#pragma once
// One running game per game folder. Two copies on one folder would each keep their own players list,
// and the one that quits last would write over the other's new players. The game takes this lock on
// its folder before anything opens and holds it while it runs; a second copy finds it held and
// refuses to start. The lock is the system's (flock) on a file in the folder, "Brickfall.lock", so
// the system lets go of it when the process ends however it ends: a crash never locks the player
// out. The file holds nothing and is never read. Where the file cannot be made or used (a folder the
// player may not write, something that is not a regular file in its place), the folder itself is
// locked instead.

#include <string>
#include <string_view>

namespace qw {

class FolderLock
{
public:
    enum class Result
    {
        Taken,         // this process holds the folder now
        HeldElsewhere, // another process holds it
        Unavailable,   // no lock could be made (the reason says why); the game runs without one
    };

    static constexpr const char* kLockFile = "Brickfall.lock";

    FolderLock() = default;
    // Lets go of the lock.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of the working folder without waiting; reason, for Unavailable, says why.
    Result Take(std::string& reason);
    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace qw
