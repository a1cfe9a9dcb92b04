#pragma once
// The GUI's one manager. The application builds it first of its static managers, long before the
// renderer exists, so its constructor touches nothing; it owns the loading of layout files.

#include "services/base/qwSingleton.h"

#include <string>

class guiGlyph;

class guiManager : public qwSingleton<guiManager>
{
public:
    guiManager() = default;

    // The root of the file's tree with a reference count of 0, or null when the file cannot be
    // read at all. After a failure inside the file it is the partial tree and ok (when given) is
    // false.
    guiGlyph* LoadLayout(const std::string& path, bool* ok = nullptr);
};
