#pragma once
// What the jobsite picture tests share: the shared stage drawn on the headless OpenGL device at
// 800 x 600, a frame read back from it (and kept as a BMP in the test's folder of pictures), and a
// camera placed at a point looking along its angles or at another point, as a level script places
// its static views.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "render/math/qwVector3.h"
#include "tests/game/content/SharedStage.h"
#include "tests/support/gl/HeadlessGlTest.h"

class PhysicsBody;
class qwVehicle;

namespace bfjobsite {

inline constexpr int kPictureWidth = 800, kPictureHeight = 600;

struct Rgb
{
    int r, g, b;
};

// One picture as read back: rows from the bottom's first, three bytes a pixel, blue first.
class Frame
{
public:
    Frame() = default;
    explicit Frame(std::vector<std::uint8_t> bgr) : bgr_(std::move(bgr)) {}

    bool Valid() const { return bgr_.size() == std::size_t(kPictureWidth) * kPictureHeight * 3; }
    Rgb At(int x, int y) const
    {
        const std::size_t i = (std::size_t(y) * kPictureWidth + std::size_t(x)) * 3;
        return {bgr_[i + 2], bgr_[i + 1], bgr_[i]};
    }
    const std::vector<std::uint8_t>& Bytes() const { return bgr_; }

    // The share of the pixels of rows [top, bottom) that pass the test (every other column).
    double Share(int top, int bottom, const std::function<bool(const Rgb&)>& test) const;

private:
    std::vector<std::uint8_t> bgr_;
};

// The shipped jobsites by name, and a name as a word (its blanks taken out) for pictures and cases.
inline const char* const kSiteNames[] = {"Training Yard", "Quarry", "Old Town", "Lumber Yard"};
std::string SiteWord(const std::string& site);

// Sky is the sky box's blue or the pale grey of its haze and clouds: blue the strongest channel by
// a margin, or a grey with a blue cast bright enough to be cloud.
bool IsSky(const Rgb& c);

// A test on the shared stage, its pictures kept in the folder it names.
class JobsiteGlTest : public bftest::HeadlessGlTest
{
protected:
    explicit JobsiteGlTest(std::string folder) : folder_(std::move(folder)) {}

    // The stage at 800 x 600 on the headless device, and the folder of pictures made.
    void SetUp() override;

    static JobsiteStage& Stage() { return StageEnvironment::Stage(); }
    static qwLevel& Level() { return Stage().Level(); }
    static qwGraphicsManager& Graphics() { return *Stage().graphics; }

    static void Build(const std::string& site);
    // The world steps for n frames, with the cameras following as in a game frame.
    static void Frames(int n);
    // One drawn frame, read back and kept under the name in the folder (not kept when the name is
    // empty).
    Frame Draw(const std::string& name) const;

    // The camera placed at the point, looking along its angles (see bfjobsite::PlaceCamera).
    static void PlaceCamera(const qwVector3& eye, float pitch, float yaw)
    {
        bfjobsite::PlaceCamera(Graphics(), eye, pitch, yaw);
    }
    // The camera placed at the eye, looking at the point.
    static void LookAt(const qwVector3& eye, const qwVector3& at);
    // The chassis' forward (+x) laid flat on the ground, unit length.
    static qwVector3 Heading(const PhysicsBody& chassis);
    // The machine off the level with its cab's interior and the cable a crane hangs (the level
    // takes a hook or ball crane's away with it, not the novelty crane's, which would hang on in
    // the next pictures); null afterwards. Nothing happens for null.
    static void RemoveMachine(qwVehicle*& vehicle);
    // The game's orbit camera on the target (see bfjobsite::OrbitCamera).
    static void OrbitCamera(qw3DObject* target, float distance, float height, float turn = 0.0f);

private:
    std::string folder_;
};

} // namespace bfjobsite
