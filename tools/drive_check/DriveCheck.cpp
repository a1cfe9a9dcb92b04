#include "tools/drive_check/DriveCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "physics/Controller.h"
#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "services/control/ControlBindings.h"
#include "services/control/qwOutput.h"
#include "services/control/qwWiring.h"
#include "tools/drive_check/DriveJobsite.h"
#include "tools/drive_check/DriveWorld.h"
#include "vehicles/base/VehicleEnvironment.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "world/terrain/qwTerrain.h"

namespace drive {

namespace {

constexpr float kLineEvery = 0.5f; // seconds
constexpr float kRadToDeg = 57.29578f;
// A chassis this far below the ground has fallen through it.
constexpr float kBelowGround = 1.0f;
// How far from its spot a machine set down on a jobsite may reach with its wheels, in metres.
constexpr float kFootprintReach = 4.0f;

bool ParseFloat(std::string_view text, float& out)
{
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// The ground's model lives in a scratch folder of its own, never in the data tree.
class Scratch
{
public:
    Scratch()
    {
        std::random_device random;
        std::error_code error;
        for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
            auto p = std::filesystem::temp_directory_path(error) / ("drive_check-" + std::to_string(random()));
            if (!error && std::filesystem::create_directory(p, error) && !error)
                path_ = p;
        }
    }
    ~Scratch()
    {
        std::error_code error;
        if (!path_.empty())
            std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The world of a lone vehicle: the ground, and smoke that goes nowhere.
class DriveServices : public VehicleWorldServices
{
public:
    explicit DriveServices(PhysicalObject* ground) : ground_(ground) {}
    PhysicalObject* FindTerrain(qwVehicle&) override { return ground_; }
    int GraphicDetail() override { return 1; }

private:
    PhysicalObject* ground_;
};

struct HeldControl
{
    ScriptItem item;
    qw::Input input;
    bool down = false;
};

void Press(qwVehicle& vehicle, const qw::Input& input, bool down)
{
    if (input.control_type == 1)
        vehicle.OnJoystick(input.control_number, input.code, down ? 100 : 0);
    else
        vehicle.OnKey(input.code, down);
}

// False when a value printed is not a number.
bool PrintLine(std::FILE* out, float time, qwVehicle& vehicle)
{
    const qwVector3 p = ChassisPosition(vehicle);
    PhysicsBody* chassis = vehicle.FindBody("body_sim");
    const float speed =
        chassis && chassis->GetRigidBody() ? chassis->GetRigidBody()->GetLinearVelocity().Length() * 3.6f : 0.0f;
    const float heading = HeadingDegrees(vehicle);
    const float roll = RollDegrees(vehicle);
    const float pitch = PitchDegrees(vehicle);
    bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(speed) &&
                  std::isfinite(heading) && std::isfinite(roll) && std::isfinite(pitch);
    std::fprintf(out, "%.2f,%.3f,%.3f,%.3f,%.1f,%.2f,%.1f,%.1f", time, p.x, p.y, p.z, heading, speed, roll, pitch);
    // What the statuses and the scripts read: the controllers' own angle and position.
    for (const auto& controller : vehicle.GetControllers()) {
        float value;
        if (const auto* hinge = dynamic_cast<const HingeController*>(controller.get()))
            value = hinge->GetAngle() * kRadToDeg;
        else if (const auto* slide = dynamic_cast<const PrismaticController*>(controller.get()))
            value = slide->GetPosition();
        else
            continue;
        finite = finite && std::isfinite(value);
        std::fprintf(out, ",%s,%.3f", controller->GetName().c_str(), value);
    }
    std::fprintf(out, "\n");
    return finite;
}

} // namespace

bool FindBinding(const qw::ControlBindings& bindings, const qwVehicle& vehicle, const std::string& kind,
                 const std::string& name, qw::Input& input, std::string& reason)
{
    for (const auto& wiring : vehicle.GetWirings())
        if (wiring->GetOutput().GetName() == name && !(wiring->GetInput() == qw::Input())) {
            input = wiring->GetInput();
            return true;
        }
    std::string others;
    for (const auto& control : bindings.GetControls()) {
        if (!control || control->name != name)
            continue;
        if (control->vehicle == "Common") {
            input = control->input;
            return true;
        }
        if (others.find(control->vehicle) == std::string::npos)
            others += (others.empty() ? "" : ", ") + control->vehicle;
    }
    reason = others.empty() ? "unknown control: " + name
                            : kind + " has no control " + name + " (only " + others + " bind it)";
    return false;
}

bool ParseScriptItem(const std::string& text, ScriptItem& item)
{
    const std::size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0)
        return false;
    const std::string_view times = std::string_view(text).substr(at + 1);
    const std::size_t dash = times.find('-');
    if (dash == std::string_view::npos)
        return false;
    ScriptItem parsed;
    parsed.control = text.substr(0, at);
    if (!ParseFloat(times.substr(0, dash), parsed.start) || !ParseFloat(times.substr(dash + 1), parsed.end) ||
        parsed.start < 0.0f || parsed.end < parsed.start)
        return false;
    item = parsed;
    return true;
}

bool ParseDriveArguments(const std::vector<std::string>& args, DriveOptions& options, std::string& error)
{
    DriveOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--at") {
            if (i + 2 >= args.size()) {
                error = "--at needs two values, X and Z";
                return false;
            }
            if (!ParseFloat(args[i + 1], parsed.atX) || !ParseFloat(args[i + 2], parsed.atZ)) {
                error = "--at takes two numbers, X and Z";
                return false;
            }
            parsed.at = true;
            i += 2;
        } else if (a == "--kind" || a == "--root" || a == "--ground" || a == "--seconds" || a == "--jobsite" ||
                   a == "--frame") {
            if (!hasValue) {
                error = a + " needs a value";
                return false;
            }
            const std::string& value = args[++i];
            if (a == "--kind") {
                parsed.kind = value;
            } else if (a == "--root") {
                parsed.root = value;
            } else if (a == "--jobsite") {
                parsed.jobsite = value;
            } else if (a == "--frame") {
                if (!ParseFloat(value, parsed.frame) || parsed.frame < kShortestFrame || parsed.frame > kLongestFrame) {
                    error = "the frame must be a number of seconds from 0.001 to 1/30";
                    return false;
                }
            } else if (a == "--ground") {
                if (value == "flat")
                    parsed.slopeDegrees = 0.0f;
                else if (value == "slope10")
                    parsed.slopeDegrees = 10.0f;
                else if (value == "grade10")
                    parsed.slopeDegrees = kGrade10Degrees;
                else {
                    error = "unknown ground " + value;
                    return false;
                }
            } else if (!ParseFloat(value, parsed.seconds) || parsed.seconds < 0.0f || parsed.seconds > 3600.0f) {
                error = "seconds must be a number from 0 to 3600";
                return false;
            }
        } else if (a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            parsed.script.push_back(a);
        }
    }
    if (parsed.kind.empty()) {
        error = "--kind is required";
        return false;
    }
    if (!parsed.jobsite.empty() && parsed.slopeDegrees != 0.0f) {
        error = "--ground and --jobsite cannot be used together";
        return false;
    }
    options = parsed;
    return true;
}

namespace {

// The script's items, each a control held over a time; false (with a line on err) at a word that
// is not an item.
bool ReadScript(const std::vector<std::string>& script, std::vector<HeldControl>& held, std::FILE* err)
{
    for (const std::string& text : script) {
        HeldControl h;
        if (!ParseScriptItem(text, h.item)) {
            std::fprintf(err, "drive_check: not a script item: %s\n", text.c_str());
            return false;
        }
        held.push_back(h);
    }
    return true;
}

// The input bound to each scripted control on this kind; false (with a line on err) at the first
// control that has none.
bool BindControls(const qw::ControlBindings& bindings, const qwVehicle& vehicle, const std::string& kind,
                  std::vector<HeldControl>& held, std::FILE* err)
{
    for (HeldControl& h : held) {
        std::string reason;
        if (!FindBinding(bindings, vehicle, kind, h.item.control, h.input, reason)) {
            std::fprintf(err, "drive_check: %s\n", reason.c_str());
            return false;
        }
    }
    return true;
}

// Presses each scripted control while its time runs and lets it go after, once each way.
void PressHeld(qwVehicle& vehicle, std::vector<HeldControl>& held, float time)
{
    for (HeldControl& h : held) {
        const bool down = time >= h.item.start && time < h.item.end;
        if (down != h.down) {
            h.down = down;
            Press(vehicle, h.input, down);
        }
    }
}

// The ground's height under a point.
using HeightAt = std::function<float(float x, float z)>;

// One of the game's frames for a lone machine, in the game's order: the physics world takes its
// fixed steps for the frame's time (none when less than a step has gathered, more when more has),
// and then the machine, as every object of the level, is updated once with the frame's time.
void GameFrame(Physics& physics, qwVehicle& vehicle, float frame)
{
    const float clamped = std::min(frame, kLongestFrame);
    physics.Step(clamped);
    vehicle.Update(clamped);
}

// The drive frame by frame, a line at the frame nearest each kLineEvery; kExitBroke as soon as a
// value is not a number or the chassis has fallen through the ground.
int DriveFrames(qwVehicle& vehicle, const DriveOptions& options, const HeightAt& groundAt,
                std::vector<HeldControl>& held, Physics& physics, std::FILE* out, std::FILE* err)
{
    const int frames = int(std::lround(options.seconds / options.frame));
    // The game's clock starts a jobsite with nothing gathered towards the next step.
    Physics::SetAccumulatorForTest(0.0f);
    int lines = 0;
    for (int f = 0;; ++f) {
        const float time = float(f) * options.frame;
        if (f == int(std::lround(float(lines) * kLineEvery / options.frame))) {
            ++lines;
            if (!PrintLine(out, time, vehicle)) {
                std::fprintf(err, "drive_check: a value is not a number at %.2f s\n", time);
                return kExitBroke;
            }
        }
        const qwVector3 p = ChassisPosition(vehicle);
        if (p.y < groundAt(p.x, p.z) - kBelowGround) {
            std::fprintf(err, "drive_check: the chassis fell below the ground at %.2f s\n", time);
            return kExitBroke;
        }
        if (f >= frames)
            return kExitDone;
        PressHeld(vehicle, held, time);
        GameFrame(physics, vehicle, options.frame);
    }
}

// Where and how the machine is set down.
struct Spot
{
    float x = 0.0f, z = 0.0f, heading = 0.0f, slope = 0.0f, base = 0.0f;
};

// A machine of the kind, its scripted controls bound, set on the ground and driven; it is gone
// when this returns.
int DriveVehicle(const DriveOptions& options, const qw::ControlBindings& bindings, std::vector<HeldControl>& held,
                 const Spot& spot, const HeightAt& groundAt, Physics& physics, std::FILE* out, std::FILE* err)
{
    qwVehicleFactory::Holder holder = qwVehicleFactory::GetInstance().Create(options.kind);
    qwRefPtr<qwVehicle> vehicle(dynamic_cast<qwVehicle*>(holder.Get()));
    holder.Reset();
    if (!vehicle) {
        std::fprintf(err, "drive_check: %s is not a vehicle\n", options.kind.c_str());
        return kExitUnknown;
    }
    if (!BindControls(bindings, *vehicle, options.kind, held, err))
        return kExitUnknown;
    vehicle->OnLoaded();
    // What the game would not start a jobsite with is not driven here either.
    if (std::string file, cause; vehicle->GetLoadFault(file, cause)) {
        std::fprintf(err, "drive_check: the game refuses this machine: %s: %s\n", file.c_str(), cause.c_str());
        return kExitRefused;
    }
    vehicle->SetName(options.kind);
    PlaceVehicle(*vehicle, spot.x, spot.z, spot.heading, spot.slope, spot.base);
    return DriveFrames(*vehicle, options, groundAt, held, physics, out, err);
}

} // namespace

int Drive(const DriveOptions& options, const qw::ControlBindings& bindings, std::FILE* out, std::FILE* err)
{
    std::vector<HeldControl> held;
    if (!ReadScript(options.script, held, err))
        return kExitUnknown;
    if (!qwVehicleFactory::GetInstance().IsRegistered(options.kind)) {
        std::fprintf(err, "drive_check: unknown kind: %s\n", options.kind.c_str());
        return kExitUnknown;
    }
    Physics* physics = Physics::GetInstance();
    if (!physics) {
        std::fprintf(err, "drive_check: no physics world\n");
        return kExitUnknown;
    }
    Scratch scratch;
    std::unique_ptr<PhysicalObject> plane;
    JobsiteGround jobsite;
    Spot spot;
    HeightAt groundAt;
    if (!options.jobsite.empty()) {
        std::string error;
        bool unknown = false;
        if (!LoadJobsiteGround(options.jobsite, jobsite, error, unknown)) {
            std::fprintf(err, "drive_check: %s\n", error.c_str());
            return unknown ? kExitUnknown : kExitRefused;
        }
        const qwTerrain& terrain = *jobsite.terrain;
        spot.x = options.at ? options.atX : jobsite.startX;
        spot.z = options.at ? options.atZ : jobsite.startZ;
        if (!terrain.Grid().Inside(spot.x, spot.z)) {
            std::fprintf(err, "drive_check: %g %g is outside the jobsite (0 to %g m each way)\n", double(spot.x),
                         double(spot.z), double(terrain.Grid().sizeX));
            return kExitUnknown;
        }
        spot.heading = jobsite.startHeading;
        spot.base = HighestGroundNear(terrain, spot.x, spot.z, kFootprintReach);
        groundAt = [&terrain](float x, float z) { return terrain.GetHeight(x, z); };
    } else {
        if (scratch.Path().empty()) {
            std::fprintf(err, "drive_check: no scratch folder could be made in the temporary folder\n");
            return kExitUnknown;
        }
        plane = MakeGround((scratch.Path() / "Ground" / "Ground.qmf").string(), options.slopeDegrees);
        if (!plane) {
            std::fprintf(err, "drive_check: the ground could not be made\n");
            return kExitUnknown;
        }
        spot.x = options.atX;
        spot.z = options.atZ;
        spot.slope = options.slopeDegrees;
        groundAt = [slope = options.slopeDegrees](float x, float) { return GroundHeight(slope, x); };
    }
    PhysicalObject* ground = jobsite.terrain ? static_cast<PhysicalObject*>(jobsite.terrain.get()) : plane.get();
    DriveServices services(ground);
    VehicleWorldServices* previous = &VehicleEnvironment::Get().World();
    VehicleEnvironment::Get().SetWorld(&services);
    const int result = DriveVehicle(options, bindings, held, spot, groundAt, *physics, out, err);
    VehicleEnvironment::Get().SetWorld(previous);
    std::fflush(out);
    return result;
}

} // namespace drive
