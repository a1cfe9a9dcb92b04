/*
 * Finds the files the program opens: first in the mounted archives, then on disk along a fixed
 * order of folders. Find asks the pack handler for the exact name and wraps a decoded member in a
 * seekable buffer; failing that it tries the name, its last path part, each search path joined to
 * the whole name, then the two install folders, the optical drive folders and, when switched on,
 * the extra folder, each joined to the last part only. Text mode puts the CR LF filter in front of
 * either kind. Configuration lives in one module state shared by every instance, and Open reports
 * each look-up and its result to the open recorder.
 */
#include "services/files/qwFileManager.h"

#include <algorithm>

#include "services/base/FileIterator.h"
#include "services/base/qwPath.h"
#include "services/files/CFLPackHandler.h"
#include "services/files/DiskFileBuf.h"
#include "services/files/PackedStreams.h"

namespace {

// Find never reads past this many drive folders, whatever the count says.
constexpr int kOpticalDriveSlots = 10;

// Shared by every file manager instance; built on first use, so the file manager can be used from
// any static object's constructor.
struct ModuleState
{
    std::string registryKey;
    std::string installTypeValue;
    std::string fullPathValue;
    std::string minimalPathValue;
    std::string extraFolder;
    int extraSwitch = 0;
    unsigned installType = 0;
    // Folders are joined to a file part by plain concatenation, so they keep their trailing
    // separator.
    std::string fullInstallFolder = ".\\";
    std::string minimalInstallFolder = ".\\";
    std::string opticalDrives[kOpticalDriveSlots];
    int opticalDriveCount = 0;
};

ModuleState& State()
{
    // Never destroyed: the file manager's destructor, which may run at exit, empties it.
    static ModuleState& state = *new ModuleState();
    return state;
}

// Example: "data" is stored as "data\", "data/" stays as is, and an empty folder becomes "\";
// removal uses the same form, so "data" and "data\" name the same entry.
std::string StoredSearchPath(std::string_view folder)
{
    std::string stored(folder);
    if (stored.empty() || (stored.back() != '\\' && stored.back() != '/'))
        stored += '\\';
    return stored;
}

std::unique_ptr<std::istream> OpenDiskFile(const std::string& path, bool binary)
{
    std::unique_ptr<std::streambuf> file = DiskFileBuf::Open(path);
    if (!file)
        return nullptr;
    // Text mode reads CR LF as LF.
    if (!binary)
        file = std::make_unique<CrLfFilterBuf>(std::move(file));
    return std::make_unique<OwningIStream>(std::move(file));
}

// The stream of the file when it exists on disk (through the path resolver) as a regular file; a
// folder or a FIFO of the name is passed over like a missing file.
std::unique_ptr<std::istream> TryDisk(std::string_view path, bool binary)
{
    std::string found;
    if (!qw::FindPath(path, found))
        return nullptr;
    return OpenDiskFile(found, binary);
}

} // namespace

qwFileManager::qwFileManager() : packHandler_(std::make_unique<CFLPackHandler>()) {}

qwFileManager::~qwFileManager()
{
    // The handler goes first; the module state outlives every instance, so only its drive list is
    // emptied.
    packHandler_.reset();
    searchPaths_.clear();
    ModuleState& s = State();
    for (std::string& drive : s.opticalDrives)
        drive.clear();
    s.opticalDriveCount = 0;
}

qwFileManager* qwFileManager::GetInstance()
{
    if (qwFileManager* manager = qwSingleton<qwFileManager>::GetInstance())
        return manager;
    return new qwFileManager(); // the singleton base records it; the application deletes it
}

void qwFileManager::Configure(std::string_view key, std::string_view typeValue, std::string_view fullPathValue,
                              std::string_view minimalPathValue, std::string_view extraFolder, int extraSwitch)
{
    ModuleState& s = State();
    s.registryKey = key;
    s.installTypeValue = typeValue;
    s.fullPathValue = fullPathValue;
    s.minimalPathValue = minimalPathValue;
    s.extraFolder = extraFolder;
    s.extraSwitch = extraSwitch;
    // No registry here: the key is never found, the install type is 0 and both install folders
    // keep ".\", which is the working folder.
    s.installType = 0;
    // No drive letters either, so there is no optical drive to list and nothing to silence while
    // probing one.
    s.opticalDriveCount = 0;
}

unsigned qwFileManager::GetInstallType()
{
    return State().installType;
}
const std::string& qwFileManager::GetFullInstallFolder()
{
    return State().fullInstallFolder;
}
const std::string& qwFileManager::GetMinimalInstallFolder()
{
    return State().minimalInstallFolder;
}
int qwFileManager::GetOpticalDriveCount()
{
    return State().opticalDriveCount;
}

bool qwFileManager::MountArchive(const std::string& path)
{
    // The log names the path as given, while reads go to the resolved path.
    return packHandler_->Mount(path, CFLFileOpener(qw::ResolvePath(path)));
}

int qwFileManager::MountArchives(std::string_view folder)
{
    std::string prefix(folder);
    // An empty folder keeps an empty prefix, so the pattern is "*.cfz" alone.
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    int mounted = 0;
    // A refused archive is not counted and does not stop the rest.
    for (FileIterator it(prefix + "*.cfz"), end; it != end; ++it)
        mounted += MountArchive(prefix + *it) ? 1 : 0;
    return mounted;
}

void qwFileManager::AddSearchPath(std::string_view folder)
{
    searchPaths_.push_back(StoredSearchPath(folder));
}

void qwFileManager::RemoveSearchPath(std::string_view folder)
{
    const std::string stored = StoredSearchPath(folder);
    // Removes every copy of the folder.
    std::erase(searchPaths_, stored);
}

void qwFileManager::RemoveOneSearchPath(std::string_view folder)
{
    const std::string stored = StoredSearchPath(folder);
    // Removes only the copy added last, searching from the back.
    const auto last = std::find(searchPaths_.rbegin(), searchPaths_.rend(), stored);
    if (last != searchPaths_.rend())
        searchPaths_.erase(std::next(last).base());
}

bool qwFileManager::FileExists(std::string_view path)
{
    std::string found;
    return qw::FindPath(path, found);
}

std::string_view qwFileManager::FilePart(std::string_view name)
{
    const std::size_t sep = name.find_last_of("\\/");
    // A name without a separator, or ending in one, is kept whole: "a\b.txt" gives "b.txt", "a\"
    // gives "a\".
    if (sep == std::string_view::npos || sep + 1 == name.size())
        return name;
    return name.substr(sep + 1);
}

qwManagedStream qwFileManager::Open(std::string_view name, bool binary)
{
    qwManagedStream out;
    Open(out, name, binary);
    return out;
}

void qwFileManager::SetOpenRecorder(OpenRecorder recorder)
{
    qw::SetOpenRecorder(std::move(recorder));
}

bool qwFileManager::Open(qwManagedStream& out, std::string_view name, bool binary)
{
    const bool found = Find(out, name, binary);
    qw::RecordOpen(name, found);
    return found;
}

bool qwFileManager::Find(qwManagedStream& out, std::string_view name, bool binary)
{
    const std::string_view filePart = FilePart(name);

    CFLBuffer data;
    // Archives come before any disk file, so a mounted member hides a disk file of the same name.
    if (packHandler_->open(name, data)) {
        std::unique_ptr<std::streambuf> buf = std::make_unique<PackedBinaryBuf>(std::move(data));
        if (!binary)
            buf = std::make_unique<CrLfFilterBuf>(std::move(buf));
        out = qwManagedStream(std::make_unique<OwningIStream>(std::move(buf)));
        return true;
    }

    auto found = [&](std::unique_ptr<std::istream> stream) {
        if (!stream)
            return false;
        out = qwManagedStream(std::move(stream));
        return true;
    };
    // The name as given, then its last part alone.
    if (found(TryDisk(name, binary)) || found(TryDisk(filePart, binary)))
        return true;
    for (const std::string& folder : searchPaths_)
        if (found(TryDisk(folder + std::string(name), binary)))
            return true;
    const ModuleState& s = State();
    // From here on only the last part is joined to each folder.
    if (found(TryDisk(s.fullInstallFolder + std::string(filePart), binary)) ||
        found(TryDisk(s.minimalInstallFolder + std::string(filePart), binary)))
        return true;
    for (int i = 0; i < s.opticalDriveCount && i < kOpticalDriveSlots; ++i)
        if (found(TryDisk(s.opticalDrives[i] + std::string(filePart), binary)))
            return true;
    if (s.extraSwitch != 0 && found(TryDisk(s.extraFolder + std::string(filePart), binary)))
        return true;
    // A miss leaves an empty stream, not whatever out held before.
    out = qwManagedStream();
    return false;
}
