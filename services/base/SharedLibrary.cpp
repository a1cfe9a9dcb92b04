/*
 * Opens a library lazily. Open runs OpenOnce a single time under a once_flag, and Entry and Error
 * then read what that run left. OpenOnce tries each file name in turn and resolves every entry
 * point. It sets open_ only when all of them resolve; otherwise error_ holds the reasons.
 * IsLibraryLoaded scans the loader's list of mapped objects by base file name.
 */
#include "services/base/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

namespace qw {

SharedLibrary::SharedLibrary(std::vector<std::string> fileNames, std::vector<const char*> entryNames)
    : fileNames_(std::move(fileNames)), entryNames_(std::move(entryNames)), entries_(entryNames_.size(), nullptr)
{
}

bool SharedLibrary::Open()
{
    // Callers that arrive while the first call runs wait for it, so entries_ and error_ are
    // complete before anyone reads them.
    std::call_once(once_, [this] { OpenOnce(); });
    return IsOpen();
}

void* SharedLibrary::Entry(std::size_t index)
{
    if (!Open() || index >= entries_.size())
        return nullptr;
    return entries_[index];
}

std::string SharedLibrary::Error()
{
    Open();
    return error_;
}

void SharedLibrary::OpenOnce()
{
    void* handle = nullptr;
    std::string opened;
    std::string reasons;
    for (const std::string& name : fileNames_) {
        // Local: the library's names do not join the program's, so nothing else binds to them.
        handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            opened = name;
            break;
        }
        const char* why = dlerror();
        // The reasons are joined with "; ", one per name tried, e.g. "a: x; b: y"; a null dlerror
        // is replaced by the name and "not found".
        reasons += (reasons.empty() ? "" : "; ") + std::string(why ? why : name + ": not found");
    }
    if (!handle) {
        error_ = reasons.empty() ? "no library file named" : reasons;
        return;
    }
    for (std::size_t i = 0; i < entryNames_.size(); ++i) {
        dlerror();
        entries_[i] = dlsym(handle, entryNames_[i]);
        if (!entries_[i]) {
            error_ = opened + " lacks " + entryNames_[i];
            // One missing entry point clears all of them and closes the handle, so the library is
            // either whole or unusable and open_ stays false.
            entries_.assign(entries_.size(), nullptr);
            dlclose(handle);
            return;
        }
    }
    // The release store pairs with IsOpen's acquire load, so a thread that sees true also sees the
    // filled entries_.
    open_.store(true, std::memory_order_release);
}

bool IsLibraryLoaded(std::string_view fileName)
{
    // The program itself is listed without a name.
    if (fileName.empty())
        return false;
    struct Search
    {
        std::string_view name;
        bool found = false;
    } search{fileName};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            // Only the part after the last slash is compared, so "/usr/lib/libx.so.1" matches
            // "libx.so.1".
            const std::size_t slash = path.rfind('/');
            if (slash != std::string_view::npos)
                path.remove_prefix(slash + 1);
            if (path == s->name) {
                s->found = true;
                // A nonzero return stops dl_iterate_phdr at the first match.
                return 1;
            }
            return 0;
        },
        &search);
    return search.found;
}

} // namespace qw
