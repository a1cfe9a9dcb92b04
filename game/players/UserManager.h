#pragma once
// The career's players by id, the current player, and the players file "Data\Users.xml": top-level
// "User" elements in ascending id (no root element), every value an element of its own. Built as a
// static manager (after the level manager, before the mission manager); the application loads the
// file in Init and saves it at shutdown, the result page saves it after a job.
//
// A file that exists but does not read (damaged, too large, not a regular file) is never
// overwritten: before the first save it is moved aside to "Users.xml.bad" (once), and when that
// fails the save refuses. A file another program changed after the game read or last saved it (an
// editor, a backup put back) is not overwritten either: its version is moved aside to
// "Users.xml.changed" (or "Users.xml.changed2" and on to "Users.xml.changed9", keeping earlier ones;
// past the ninth the oldest goes) before the save, with a line. Saving replaces the file atomically. Single-threaded.

#include "game/players/User.h"
#include "services/base/qwSingleton.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace game {

class UserManager : public qwSingleton<UserManager>
{
public:
    static constexpr const char* kUsersFile = "Data\\Users.xml";

    UserManager() = default;
    virtual ~UserManager() = default;
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    // ReadFile of the players file; true when it was read (a missing file reads as no players).
    bool Load();
    // WriteFile of the players file, then no players; writes nothing unless Load ran.
    bool Save();
    // Whether Load ran (so a Save writes the file).
    bool IsLoaded() const { return m_Loaded; }
    // Replaces the players with the file's. False for a file that exists but does not read; it is
    // then marked for the set-aside.
    bool ReadFile(const std::string& path);
    // False, with a diagnostic line and the old file unchanged, when the file could not be set
    // aside or written.
    bool WriteFile(const std::string& path);

    // Shares the player under its id; an id already present keeps its player.
    void AddUser(std::shared_ptr<User> user);
    // Removing the current player leaves no current player.
    void RemoveUser(int id);
    int GetFreeId() const;
    // The player becomes current (null, and no current player, for an unknown id).
    User* SelectUser(int id);
    User* GetCurrentUser() const { return m_Current; }
    User* GetUser(int id) const;
    // The current player's difficulty, 0 without one.
    int GetDifficulty() const;
    // The difficulty a job in play is timed and marked by: the current player's (GetDifficulty),
    // medium without a player manager. The career's clock and the scripts read this one.
    static int DifficultyInPlay();
    void SetDifficulty(int id, int difficulty);
    bool AnyUserPassed(int missionId) const;
    // The current player's RecordScore; nothing without one.
    void RecordScore(const User::MissionScore& score);
    const std::map<int, std::shared_ptr<User>>& GetUsers() const { return m_Users; }

private:
    User* m_Current = nullptr; // one of m_Users
    std::map<int, std::shared_ptr<User>> m_Users;
    bool m_Loaded = false;
    // The resolved path of a file that exists but did not read, until it has been set aside.
    std::string m_Unreadable;
    bool m_LeaveAlone = false; // it is not a regular file: never replaced

    // The file as this manager last read or wrote it, to tell another program's change.
    struct DiskStamp
    {
        bool known = false; // read or written by this manager
        std::string path;   // resolved; another file has no stamp here
        bool exists = false;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedNs = 0;
        std::size_t hash = 0; // of its text
    };
    DiskStamp m_OnDisk;
    // The stamp of the file at path as it is now (known is true; exists says whether it is there).
    static DiskStamp StampOf(const std::string& path, std::size_t hash);
    // Whether the file at the resolved path holds something else than what was last read from it or
    // written to it; false for a file this manager has not read or written last.
    bool ChangedSinceStamp(const std::string& path) const;
};

} // namespace game
