#pragma once
// A level's sky and markers: the sky box with its cloud layers, the sun with its lens flares and
// the octagon (each one of the level's objects, found by name), the HUD arrow, the help arrows and
// the depth gauge (all under the level's scene root, which holds them). Part of the level (qwLevel
// holds one); it adds and removes its objects through the level.

#include <string>
#include <vector>

class GameObject;
class qwArrow;
class qwDepthGuage;
class qwLevel;
class qwOctagon;

class LevelSky
{
public:
    explicit LevelSky(qwLevel& level) : level_(level) {}
    LevelSky(const LevelSky&) = delete;
    LevelSky& operator=(const LevelSky&) = delete;

    void AddSkybox(const std::string& west, const std::string& north, const std::string& east, const std::string& south,
                   const std::string& top);
    void AddCloudPlane(const std::string& texture, float height, float scrollSpeed);
    void AddSun(float timeOfDay, const std::string& texture, float size, float r, float g, float b);
    void AddLensFlareLayer(const std::string& texture, float position, float size);
    void AddOctagon(int segments, float radius, float height);
    void SetOctagonTexture(int segment, const std::string& texture);
    qwOctagon* Octagon() const { return octagon_; }

    // The HUD arrow of a new level, under its scene root.
    void CreateHUDArrow();
    void SetHUDArrowTarget(float x, float y, float z);
    void HideHUDArrow();
    qwArrow* Arrow() const { return arrow_; }
    void SetHelpArrowPosition(int id, float x, float y, float z, float seconds);
    void KillHelpArrow(int id);
    const std::vector<qwArrow*>& HelpArrows() const { return helpArrows_; }
    void AddDepthGuage();
    void RemoveDepthGuage();
    qwDepthGuage* DepthGuage() const { return depthGauge_; }

    // Forgets the octagon when it leaves the level's objects.
    void Forget(const GameObject* object);
    // Forgets everything; the scene root that holds the arrows and the gauge is cleared with it.
    void Reset();

private:
    qwLevel& level_;
    qwOctagon* octagon_ = nullptr;       // one of the level's objects
    qwArrow* arrow_ = nullptr;           // under the scene root
    qwDepthGuage* depthGauge_ = nullptr; // under the scene root
    std::vector<qwArrow*> helpArrows_;   // under the scene root
};
