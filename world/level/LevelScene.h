#pragma once
// A level's scene: the root everything the level draws hangs under and the alpha sorter beneath it
// that the trees' and the scripts' billboards go into, and whether the root is in the renderer's
// list. Part of the level (qwLevel holds one). The root holds one reference from the start and a
// second after its first showing, both given back by Reset.

#include <string>

#include "render/math/qwVector3.h"

class qw3DAlphaSorter;
class qw3DObject;
class qwBillboard;
class qwScene;

class LevelScene
{
public:
    LevelScene();
    ~LevelScene();
    LevelScene(const LevelScene&) = delete;
    LevelScene& operator=(const LevelScene&) = delete;

    qwScene* Root() const { return root_; }
    qw3DAlphaSorter* Sorter() const { return sorter_; }
    void Add(qw3DObject* object);
    void Remove(qw3DObject* object);
    void SetShown(bool shown);
    bool IsShown() const { return shown_; }
    // Null when the sorter is gone or refuses it, or for numbers that are not finite.
    qwBillboard* AddBillboard(const std::string& texture, float scale, const qwVector3& position);
    // Leaves the renderer's list, empties the root and gives back its references.
    void Reset();

private:
    qwScene* root_ = nullptr;           // one reference, a second after the first showing
    qw3DAlphaSorter* sorter_ = nullptr; // under the root
    bool shown_ = false;
    bool rootRetained_ = false;
};
