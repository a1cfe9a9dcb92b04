#pragma once
// The level a script makes: a qwLevel whose five camera names come from the script subclass's
// methods of the same names. An override that raises is reported and gives ""; a result that is
// not a string gives its str() (None gives ""); without an override, or once the script object or
// the interpreter is gone, the level's own "" stands.
//
// The level keeps no reference to its script object. The level manager asks for one
// (qwLevel::HoldScriptOwner) while it holds the level, so the script's overrides live as long as
// the level is current even after the script dropped its own reference.

#include "world/level/qwLevel.h"

#include <memory>
#include <string>

namespace qwPython {

class LevelWrap : public qwLevel
{
public:
    LevelWrap();

    std::string NextStaticCamera() override { return CameraName("NextStaticCamera"); }
    std::string NextWatchCamera() override { return CameraName("NextWatchCamera"); }
    std::string NextAutoCamera() override { return CameraName("NextAutoCamera"); }
    std::string LastStaticCamera() override { return CameraName("LastStaticCamera"); }
    std::string LastWatchCamera() override { return CameraName("LastWatchCamera"); }

private:
    std::string CameraName(const char* method);
};

// A strong reference to the script object of a level that a script made, as an opaque hold whose
// release lets go of the reference (and does nothing once the interpreter that made it is gone);
// null for a level no script object stands for.
std::shared_ptr<void> HoldScriptObject(const qwLevel* level);

} // namespace qwPython
