/*
 * Keeps the career's players in a map ordered by id, plus a raw pointer to the current one, and
 * reads and writes them as top-level "User" elements. Load marks the manager loaded and reads the
 * file; Save writes only after a Load, then empties the players. ReadFile records a DiskStamp of
 * the file's device, inode, size, time and text hash. WriteFile checks the file against that stamp
 * before SafeFile commits, first moving an unreadable file to ".bad" or another program's version
 * to a ".changed" name, and stamps the file again after the commit. m_Unreadable and m_LeaveAlone
 * carry what ReadFile found into the next WriteFile.
 */
#include "game/players/UserManager.h"

#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "services/base/qwXml.h"

#include <tinyxml2.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace game {

namespace {

bool IsBlank(std::string_view text)
{
    // True for empty text and for text of only spaces, tabs, CR and LF; ReadFile reads such a file
    // as no players instead of trying to parse it.
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::size_t HashOf(std::string_view text)
{
    // The stamp's text hash. std::hash only has to give the same value within one run, and the
    // stamp is compared only within one run.
    return std::hash<std::string_view>{}(text);
}

// The number of ".changed" names rotated through, from ".changed" to ".changed9".
constexpr int kChangedCopies = 9;

std::string ChangedName(const std::string& path, int n)
{
    // n of 1 gives "<path>.changed" and n of 3 gives "<path>.changed3"; the first copy has no
    // digit.
    return path + ".changed" + (n > 1 ? std::to_string(n) : std::string());
}

// Moves the file another program changed beside the one about to be saved: the first free name of
// "<file>.changed", "<file>.changed2" ... "<file>.changed9". With all of them taken the oldest goes
// and the others move down one, so the newest copy is always "<file>.changed9" and the game's own
// save is never refused for want of a name. Only regular files are rotated: anything else standing
// at one of the names is not the game's copy. The name it took, or empty.
std::string KeepChangedFile(const std::string& path)
{
    // First pass: the lowest name the rename can take without replacing what stands there, so a
    // kept copy is not overwritten here.
    for (int n = 1; n <= kChangedCopies; ++n)
        if (qw::RenameWithoutReplacing(path, ChangedName(path, n)))
            return ChangedName(path, n);
    // All nine names are taken. Before anything is deleted, each must be a regular file; lstat
    // means a symlink does not count. A missing or other kind of entry gives up with an empty
    // result.
    for (int n = 1; n <= kChangedCopies; ++n) {
        struct stat st;
        if (::lstat(ChangedName(path, n).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return {};
    }
    // Drop ".changed", then shift 2..9 down to 1..8, leaving ".changed9" free. Any failed step
    // returns empty, and WriteFile then refuses the save.
    if (std::remove(ChangedName(path, 1).c_str()) != 0)
        return {};
    for (int n = 2; n <= kChangedCopies; ++n)
        if (std::rename(ChangedName(path, n).c_str(), ChangedName(path, n - 1).c_str()) != 0)
            return {};
    const std::string newest = ChangedName(path, kChangedCopies);
    // Still a non-replacing rename, so something that appeared at ".changed9" meanwhile is not
    // overwritten.
    if (!qw::RenameWithoutReplacing(path, newest))
        return {};
    qw::DebugPrintf("Players file \"%s\": the oldest of its %d kept versions was removed to keep this one\n",
                    path.c_str(), kChangedCopies);
    return newest;
}

} // namespace

bool UserManager::Load()
{
    // Set before reading so that Save runs even after a failed read; WriteFile then moves the
    // unreadable file aside before saving.
    m_Loaded = true;
    return ReadFile(kUsersFile);
}

bool UserManager::Save()
{
    // Without this, a Save before Load would write an empty player list over the file.
    if (!m_Loaded)
        return true; // nothing was read, so nothing is written over
    const bool saved = WriteFile(kUsersFile);
    // The players are dropped even when the write failed, and m_Loaded stays true.
    m_Current = nullptr;
    m_Users.clear();
    return saved;
}

bool UserManager::ReadFile(const std::string& path)
{
    // Every result of an earlier read is cleared, so each ReadFile starts from nothing.
    m_Current = nullptr;
    m_Users.clear();
    m_Unreadable.clear();
    m_LeaveAlone = false;
    std::string text, file;
    int error = 0;
    // When the read gets that far, file receives the resolved path. Otherwise ResolvePath fills it
    // in, so the stamp and m_Unreadable hold a path comparable with SafeFile's Path().
    const qw::ReadStatus status = qw::ReadFileCapped(path, text, qw::MAX_XML_FILE_SIZE, &file, &error);
    if (file.empty())
        file = qw::ResolvePath(path);
    // The stamp is taken for every outcome, a missing file included (exists false). A file another
    // program creates before the first save then counts as changed.
    m_OnDisk = StampOf(file, HashOf(text));
    // A missing file is success with no players, and m_Unreadable stays empty.
    if (status == qw::ReadStatus::Missing)
        return true;
    tinyxml2::XMLDocument doc;
    std::string problem;
    // Blank text skips parsing, because tinyxml2 reports an empty document as an error.
    if (status != qw::ReadStatus::Ok)
        problem = qw::DescribeReadStatus(status, qw::MAX_XML_FILE_SIZE, error);
    else if (!IsBlank(text) && !qw::ParseXmlText(doc, text))
        problem = doc.ErrorStr() ? doc.ErrorStr() : "not XML";
    if (!problem.empty()) {
        qw::DebugPrintf("Players file \"%s\" could not be read (%s); no players are shown, and the file is moved to "
                        "\"%s.bad\" before it is saved over\n",
                        file.c_str(), problem.c_str(), file.c_str());
        m_Unreadable = file;
        // Only a non-regular file is left alone for good; the next WriteFile moves a damaged or
        // oversized one to ".bad".
        m_LeaveAlone = status == qw::ReadStatus::NotRegular;
        return false;
    }
    // A player whose id an earlier one took gets a free id once every player kept its own.
    std::vector<std::shared_ptr<User>> duplicates;
    for (const tinyxml2::XMLElement* element = doc.FirstChildElement("User"); element;
         element = element->NextSiblingElement("User")) {
        auto user = std::make_shared<User>();
        user->Read(element, file);
        // A duplicate waits until every first-seen id is in, so GetFreeId cannot give it an id a
        // later player still carries. For ids 0, 0, 1, the second 0 gets 2, not 1.
        if (m_Users.count(user->GetId()))
            duplicates.push_back(std::move(user));
        else
            AddUser(std::move(user));
    }
    for (auto& user : duplicates) {
        // Each added duplicate fills its id, so the next one gets the next free id.
        const int id = GetFreeId();
        qw::DebugPrintf("Players file \"%s\": a second player with id %d gets id %d\n", file.c_str(), user->GetId(),
                        id);
        user->SetId(id);
        AddUser(std::move(user));
    }
    return true;
}

bool UserManager::WriteFile(const std::string& path)
{
    // Logs the resolved path with the reason and gives the false that WriteFile returns.
    auto refuse = [&path](const char* reason) {
        qw::DebugPrintf("Players file \"%s\" was not saved: %s\n", qw::ResolvePath(path).c_str(), reason);
        return false;
    };
    // Compared as resolved paths: a non-regular file found by the last read blocks every save to
    // that path.
    if (m_LeaveAlone && m_Unreadable == qw::ResolvePath(path))
        return refuse("what is there is not a regular file");
    // Compact (no line breaks or indents), so the most players fit under what the reader takes.
    tinyxml2::XMLPrinter printer(nullptr, true);
    for (const auto& [id, user] : m_Users)
        user->Write(printer);
    // CStrSize counts the closing NUL, so the text length is one less. With no players this is 0,
    // and an empty file is written.
    const std::size_t size = printer.CStrSize() > 0 ? static_cast<std::size_t>(printer.CStrSize() - 1) : 0;
    // A file the next start would refuse is no save: the old one stays.
    if (size > qw::MAX_XML_FILE_SIZE) {
        // Shifting by 20 turns bytes into whole MiB, rounding down.
        const std::string why = "it would be larger than the " + std::to_string(qw::MAX_XML_FILE_SIZE >> 20) +
                                " MiB the game reads; the file there is unchanged";
        return refuse(why.c_str());
    }

    qw::SafeFile out;
    // The header says saving replaces the file atomically, and the target is replaced only at
    // Commit below; a failed Open or Write refuses before that.
    if (!out.Open(path) || !out.Write(printer.CStr(), size))
        return refuse("the file could not be written");
    // The set-aside happens only when the save replaces the unreadable file itself; a save to
    // another path leaves m_Unreadable for later.
    const bool setAside = !m_Unreadable.empty() && m_Unreadable == out.Path();
    if (setAside) {
        // The unreadable file keeps its bytes beside the new one.
        struct stat st;
        // lstat checks that the unreadable file is still there; if it has gone, nothing is kept
        // and the save goes on. The rename does not replace, so an existing ".bad" makes the save
        // refuse.
        if (::lstat(out.Path().c_str(), &st) == 0 && !qw::RenameWithoutReplacing(out.Path(), out.Path() + ".bad"))
            return refuse("the unreadable file there could not be moved aside");
    } else if (ChangedSinceStamp(out.Path())) {
        const std::string kept = KeepChangedFile(out.Path());
        if (kept.empty())
            return refuse("another program changed the file since the game read it, and its version could not be "
                          "moved aside");
        qw::DebugPrintf("Players file \"%s\" was changed by another program since the game read it; that version "
                        "is kept as \"%s\", and the game's players are saved in its place\n",
                        out.Path().c_str(), kept.c_str());
    }
    // The path is read before Commit because the stamp below needs it.
    const std::string written = out.Path();
    if (!out.Commit())
        return refuse("the file could not be written");
    // Cleared only after a successful commit, so a failed commit sets the file aside again next
    // time.
    if (setAside)
        m_Unreadable.clear();
    // Stamped with the text just written, new inode included, so the next save in this run does
    // not take the game's own file for another program's change.
    m_OnDisk = StampOf(written, HashOf(std::string_view(printer.CStr(), size)));
    return true;
}

UserManager::DiskStamp UserManager::StampOf(const std::string& path, std::size_t hash)
{
    // known is true even when stat fails; exists then stays false.
    DiskStamp stamp;
    stamp.known = true;
    stamp.path = path;
    stamp.hash = hash;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    // Nanoseconds from the POSIX st_mtim: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

bool UserManager::ChangedSinceStamp(const std::string& path) const
{
    // With no stamp, or a stamp of another path, there is nothing to compare, so the file is not
    // taken as changed.
    if (!m_OnDisk.known || m_OnDisk.path != path)
        return false;
    // The hash argument is a placeholder here; this stamp's hash is never compared.
    const DiskStamp now = StampOf(path, 0);
    // Gone: there is nothing of another program's to keep.
    if (!now.exists)
        return false;
    // Same device, inode, size and time are taken as unchanged without reading the file.
    if (m_OnDisk.exists && now.device == m_OnDisk.device && now.inode == m_OnDisk.inode && now.size == m_OnDisk.size &&
        now.modifiedNs == m_OnDisk.modifiedNs)
        return false;
    // Touched or written again with the same text is no change.
    std::string text;
    // Otherwise the content decides. A file absent before but present now, a file that does not
    // read now, or text with another hash counts as changed.
    return !m_OnDisk.exists || qw::ReadFileCapped(path, text, qw::MAX_XML_FILE_SIZE) != qw::ReadStatus::Ok ||
           HashOf(text) != m_OnDisk.hash;
}

void UserManager::AddUser(std::shared_ptr<User> user)
{
    // A null user is ignored. emplace keeps the existing entry for an id already present.
    if (user)
        m_Users.emplace(user->GetId(), std::move(user));
}

void UserManager::RemoveUser(int id)
{
    auto found = m_Users.find(id);
    if (found == m_Users.end())
        return;
    // m_Current is cleared before erase, because erase can free the User it points to.
    if (found->second.get() == m_Current)
        m_Current = nullptr;
    m_Users.erase(found);
}

int UserManager::GetFreeId() const
{
    // Finds the lowest non-negative id not in use, walking the ascending map. For ids 0, 1, 3: id
    // rises to 2, and 3 > 2 stops the loop, giving 2. Negative ids are passed over.
    int id = 0;
    for (const auto& entry : m_Users) {
        if (entry.first > id)
            break;
        if (entry.first == id)
            ++id;
    }
    return id;
}

User* UserManager::SelectUser(int id)
{
    // An unknown id leaves no current player.
    m_Current = GetUser(id);
    return m_Current;
}

User* UserManager::GetUser(int id) const
{
    auto found = m_Users.find(id);
    return found != m_Users.end() ? found->second.get() : nullptr;
}

int UserManager::GetDifficulty() const
{
    // 0, not User::kMedium, when there is no current player.
    return m_Current ? m_Current->GetDifficulty() : 0;
}

int UserManager::DifficultyInPlay()
{
    const UserManager* users = GetInstance();
    // Medium only when no manager exists; a manager with no current player gives 0.
    return users ? users->GetDifficulty() : User::kMedium;
}

void UserManager::SetDifficulty(int id, int difficulty)
{
    if (User* user = GetUser(id))
        user->SetDifficulty(difficulty);
}

bool UserManager::AnyUserPassed(int missionId) const
{
    // Looks at every player, not just the current one.
    for (const auto& [id, user] : m_Users)
        if (user->HasPassed(missionId))
            return true;
    return false;
}

void UserManager::RecordScore(const User::MissionScore& score)
{
    // With no current player the score is dropped.
    if (m_Current)
        m_Current->RecordScore(score);
}

} // namespace game
