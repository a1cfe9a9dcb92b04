#pragma once
// A vehicle's ".hkv" parameter file as a store of texts: section -> key -> value, exact and
// case-sensitive. The vehicle reads its file into it, validates it (the report is for whoever
// tunes the file) and builds its physics from it; the store lives as long as the vehicle.
//
// Look-ups answer 0 for anything missing and say so on the diagnostics sink, one line each; a
// missing key leaves an empty entry behind, so every later look-up of it reports again.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vehicles/setup/hkVehicleSetup.h"

namespace kit {

class RigidBody;

// The validation's own smaller and larger of two values: a tie (and a NaN) gives the second.
float SmallerOf(float a, float b);
float LargerOf(float a, float b);

class hkKeyValueVehicleSetup : public hkVehicleSetup
{
public:
    using Section = std::map<std::string, std::string, std::less<>>;
    using Store = std::map<std::string, Section, std::less<>>;

    // Walks of wheels and gears stop here, whatever the file's counts say; 20 gears is also the
    // validation's hard maximum.
    static constexpr int kMaxWheels = 16;
    static constexpr int kMaxGears = 20;
    // A longer line is skipped (with one report); a larger file is not read at all.
    static constexpr std::size_t kMaxLineLength = 64 * 1024;
    static constexpr std::uintmax_t kMaxFileSize = 16 * 1024 * 1024;

    explicit hkKeyValueVehicleSetup(int value = 0) : hkVehicleSetup(value) {}

    // Reads the file found at path on disk ('\' or '/', letter case resolved per component) and
    // merges its lines into the store, later values winning. False, with one report and the
    // store unchanged, when the file cannot be read.
    bool ReadFile(std::string_view path);

    // The value as a float: leading white space, an optional sign and the longest leading number,
    // in any process locale; 0 when there is none. A missing section or key, an empty value and a
    // value that is not a finite float read 0 and are reported.
    float GetFloat(std::string_view section, std::string_view key);
    // Stores the value as "%f" writes it.
    void SetFloat(std::string_view section, std::string_view key, float value);

    // One report line: level ": " section "." key "(" value as "%f" ") " message.
    void Report(std::string_view level, std::string_view section, std::string_view key, float value,
                std::string_view message) const;

    // Checks the parameter set and reports what it finds; changes nothing but the wheel and gear
    // counts it copies from "General", and never stops early. Every key the builder reads that the
    // file holds is checked first: a value that is no number or not finite, and one that builds a
    // machine that cannot be driven (no wheels, no torque, no driven wheel, a wheel radius or
    // suspension length outside its range, extra gravity beyond three g), is an ERROR under the
    // key the file wrote.
    void Validate();
    // Calls f(section, key) for every key Build reads, the per-wheel and per-gear ones for the
    // counts "General" gives.
    void ForEachBuilderKey(const std::function<void(std::string_view, std::string_view)>& f) const;

    // ERROR outside the hard range, WARNING outside the soft one, nothing inside; true when
    // inside. With read set the value comes from the store. Bounds that are not finite numbers
    // skip the comparison (the value is still read) and give false.
    bool CheckRange(std::string_view section, std::string_view key, float value, float hardLow, float softLow,
                    float suggested, float softHigh, float hardHigh, bool read);

    // "Wheel" n name ("Wheel2Friction") and "Gear" g "Ratio" ("Gear3Ratio").
    static std::string WheelKey(int wheel, std::string_view name);
    static std::string GearKey(int gear);

    // Calls f(n) for wheels n = 1, 2, ... while "Wheel"/"NumberOfWheels", read again before each
    // wheel, is above the number of wheels done (2.5 walks 3, 0 or missing walks none); at most
    // kMaxWheels. ForEachGear does the same over "Transmission"/"NumberOfGears" up to kMaxGears.
    void ForEachWheel(const std::function<void(int)>& f);
    void ForEachGear(const std::function<void(int)>& f);

    const Store& GetStore() const { return store_; }
    // The first report line that asks for a fix: a file line (unreadable, a skipped line), a key
    // that is missing or no number, an ERROR of the validation or a value outside its range. Empty while there is none;
    // a vehicle reads it after Validate() and refuses a file that has one.
    const std::string& GetFirstFinding() const { return firstFinding_; }

    // Builds the vehicle's physics from the store: the wheels (as many as the file asks for and
    // bodies are given, at most 16), chassis, steering by kind (1 smooth, 2 proxy, else the
    // default), engine, transmission, brakes, suspension by kind (1 riding on an external body,
    // else the default), aerodynamics, damper, angular driving when its power is not 0, the vehicle
    // by kind (1 treaded, else the raycast vehicle) and its skid-mark framework. Every value is
    // clamped to a usable range; what had to change is reported. Null, with one report, without a
    // chassis body. The vehicle is not yet in any world: the caller adds it as an action.
    RaycastVehicle* Build(DriverInputComponent* driverInput, RigidBody* chassis,
                          std::span<RigidBody* const> wheelBodies, int steeringKind, int suspensionKind,
                          int vehicleKind);
    int GetSteeringKind() const { return steeringKind_; }
    int GetSuspensionKind() const { return suspensionKind_; }
    // The "AngularDriving" values the build read.
    float GetAngularPower() const { return angularPower_; }
    float GetAngularMaxVelocity() const { return angularMaxVelocity_; }

protected:
    // Slots the builder fills. The bodies belong to the vehicle.
    RigidBody* chassisBody_ = nullptr;
    std::vector<RigidBody*> wheelBodies_;
    std::int32_t steeringKind_ = 0;
    std::int32_t suspensionKind_ = 0;
    float angularPower_ = 0.0f;
    float angularMaxVelocity_ = 0.0f;

private:
    // Validate's steps, in the order they report; each reads its keys where it uses them.
    struct ValidationFigures
    {
        float wheels;  // "Wheel"/"NumberOfWheels" as copied from "General"
        float gears;   // "Transmission"/"NumberOfGears" likewise
        float gravity; // the size of the gravity the tuning assumes
    };
    void ValidateDrivable();
    ValidationFigures ValidateChassisAndSteering();
    void ValidateEngine(const ValidationFigures& f);
    void ValidateTransmission(const ValidationFigures& f);
    void ValidateBrakesAndSuspension(const ValidationFigures& f);
    void ValidateAerodynamics();
    void ValidateDampersAndRaycast(const ValidationFigures& f);

    // How a value the file holds reads, with no report: value is set for a number only.
    enum class Peek
    {
        Missing, // no such section or key, or an empty value
        NotANumber,
        NotFinite,
        Number,
    };
    Peek PeekFloat(std::string_view section, std::string_view key, float& value) const;

    void ReadLine(std::string_view line);
    void Message(std::string_view text) const;
    void NoteFinding(const std::string& line) const;

    Store store_;
    std::string currentSection_;
    // Kept by the const reporting calls as they write.
    mutable std::string firstFinding_;
    // The last line written, so a check can keep its own line as the finding.
    mutable std::string lastLine_;
};

} // namespace kit
