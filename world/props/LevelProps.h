#pragma once
// A level's props and trees: the two placement images and the kinds the scripts assign to their
// colours, the model handler that watches the placed props, the placement passes over the terrain,
// the cones the roadway debris drops behind the dump truck, and the placement and damage measures.
// Part of the level (qwLevel holds one); the props and trees it places are the level's objects.

#include <memory>
#include <string>
#include <vector>

#include "render/math/qwVector3.h"

class qwBuilding;
class qwImage;
class qwTerrain;
class qwLevel;
class qwModelBatch;
class qwModelHandler;
class qwTreePosBatch;

class LevelProps
{
public:
    static constexpr const char* kTreeBoxModel = "Resources\\Levels\\Models\\tree_box.qmf";
    // The cone the roadway debris drops behind the dump truck.
    static constexpr const char* kConeModel = "Resources\\Levels\\Models\\cone1.qmf";
    // Cones drop this often while the roadway debris runs, until its clock passes kDebrisEnd.
    static constexpr float kConeInterval = 0.75f;
    static constexpr float kDebrisEnd = 10.0f;

    explicit LevelProps(qwLevel& level);
    ~LevelProps();
    LevelProps(const LevelProps&) = delete;
    LevelProps& operator=(const LevelProps&) = delete;

    // Makes the model handler of a new level.
    void Start();
    bool SetPropImage(const std::string& file);
    bool SetTreeImage(const std::string& file);
    bool AssignProp(const std::string& modelFile, int r, int g, int b, float yaw, float pitch, float roll,
                    float breakSpeed, float lightDamage, float heightOffset, int zoneId, float looseDamage);
    bool AssignTree(const std::string& texture, int r, int g, int b, float smallest, float largest, int breakable,
                    float damage);
    void PlaceProps();
    void PlaceTrees();
    void AddPlacementZone(int id, const qwVector3& size, const qwVector3& position);
    const std::vector<std::unique_ptr<qwModelBatch>>& PropKinds() const { return propKinds_; }
    const std::vector<std::unique_ptr<qwTreePosBatch>>& TreeKinds() const { return treeKinds_; }
    const qwImage* PropImage() const { return propImage_.image; }
    const qwImage* TreeImage() const { return treeImage_.image; }
    qwModelHandler* ModelHandler() const { return modelHandler_.get(); }

    float PlacementAccuracy() const;
    void SetPlacementsAsked(int count);
    float PlacementPointScore() const;
    // The props' damage, then each building's, then the broken trees'.
    float Damages(const std::vector<qwBuilding*>& buildings) const;

    void DumpRoadwayDebris();
    // Drops the next cone when its time has come.
    void UpdateRoadwayDebris(float dt);
    bool IsRoadwayDebrisOn() const { return debrisOn_; }
    float RoadwayDebrisClock() const { return debrisClock_; }

    // The images, the kinds and the model handler go; the debris clock stays as it is.
    void Reset();

private:
    struct Placement
    {
        qwImage* image = nullptr; // one reference
        std::string file;         // as the script named it
    };
    // A map that cannot be read, and one that does not fit its ground when placing, is a fault
    // the jobsite is not built with (qwLevel::ReportBuildFault).
    bool SetPlacementImage(Placement& slot, const std::string& file);
    const qwImage* FittingImage(const Placement& slot, const qwTerrain& terrain);
    void DropRoadwayCone();

    qwLevel& level_;
    Placement propImage_;
    Placement treeImage_;
    std::vector<std::unique_ptr<qwModelBatch>> propKinds_;
    std::vector<std::unique_ptr<qwTreePosBatch>> treeKinds_;
    std::unique_ptr<qwModelHandler> modelHandler_;
    bool debrisOn_ = false;
    float debrisClock_ = 0.0f;
    float nextConeTime_ = 0.0f;
};
