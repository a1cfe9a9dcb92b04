#pragma once
// Finds the data files the game loads (images, fonts, GUI layouts, terrain maps): first among
// the mounted "*.cfz" archives by exact name, then on disk in a fixed order (the name itself, its
// file part in the working folder, the added search folders, the install folders, the optical
// drives, the extra folder). One instance, made on first use and deleted by the application's
// shut-down; a later GetInstance makes a fresh, empty one.

#include "services/base/qwBCObject.h"
#include "services/base/qwPath.h"
#include "services/base/qwSingleton.h"
#include "services/files/qwManagedStream.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CFLPackHandler;

class qwFileManager : public qwBCObject, public qwSingleton<qwFileManager>
{
public:
    // The file manager, created with no search folders and no archives on the first call.
    static qwFileManager* GetInstance();
    ~qwFileManager() override;

    // Stores the registry names and the extra folder, then reads the install folders and lists the
    // optical drives. There is no registry and no drive letter here, so the install type stays 0,
    // both install folders stay ".\" and no drive is listed.
    static void Configure(std::string_view key, std::string_view typeValue, std::string_view fullPathValue,
                          std::string_view minimalPathValue, std::string_view extraFolder, int extraSwitch);

    bool MountArchive(const std::string& path);
    // Mounts every "*.cfz" of a folder ("" for the working folder) in listing order, which is
    // sorted without regard to case; a later archive overrides the same names of an earlier one.
    // Returns how many mounted.
    int MountArchives(std::string_view folder);

    // Appends the folder to the search list, with a backslash unless it ends in one or a slash.
    void AddSearchPath(std::string_view folder);
    // Removes every entry equal to the folder as AddSearchPath would store it (exact, case included).
    void RemoveSearchPath(std::string_view folder);
    // Removes only the last entry equal to the folder, so a caller takes back exactly the entry it
    // added and leaves an equal one added by someone else before it.
    void RemoveOneSearchPath(std::string_view folder);
    const std::vector<std::string>& GetSearchPaths() const { return searchPaths_; }

    // True when a file or folder answers to the path on disk.
    static bool FileExists(std::string_view path);

    // The first hit of the search; a stream that fails on its first read when nothing is found.
    // Text mode reads CR LF as LF.
    qwManagedStream Open(std::string_view name, bool binary);
    // The same, into a managed stream the caller holds; true when something was found.
    bool Open(qwManagedStream& out, std::string_view name, bool binary);

    // Tests only: a function told of every name Open is asked for and whether it was found, and
    // likewise of the reads that go to the path resolver directly (qw::SetOpenRecorder); an empty
    // one stops the telling. Process-wide, so it sees every file manager instance.
    using OpenRecorder = qw::OpenRecorder;
    static void SetOpenRecorder(OpenRecorder recorder);

    // The file part of a name: after its last backslash or slash, or the whole name when there is
    // none or it ends the name.
    static std::string_view FilePart(std::string_view name);

    CFLPackHandler& GetPackHandler() { return *packHandler_; }

    // State read by Configure, for the start-up log.
    static unsigned GetInstallType();
    static const std::string& GetFullInstallFolder();
    static const std::string& GetMinimalInstallFolder();
    static int GetOpticalDriveCount();

private:
    qwFileManager();
    bool Find(qwManagedStream& out, std::string_view name, bool binary);

    std::unique_ptr<CFLPackHandler> packHandler_;
    std::vector<std::string> searchPaths_;
};
