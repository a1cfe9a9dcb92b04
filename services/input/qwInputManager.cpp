/*
 * Turns backend input into callbacks: keyboard changes and typed key events, joystick button, hat
 * and axis changes, and mapped user actions. Initialize creates an SDL backend when none was set
 * and reads the joystick configs. The rows made by AddAction become the action format that
 * CreateActionMap hands to a MultiUserDeviceMapper, which gets devices only after a successful
 * Initialize. Update polls the keyboard on every call, the joysticks once their timer passes the
 * interval, and every user's mapped devices, and it stops early when the action callback answers
 * false. Teardown releases the mapper before it shuts the backend down, because the mapper holds a
 * reference to that backend.
 */
#include "services/input/qwInputManager.h"

#include "services/base/qwDiagnostics.h"
#include "services/input/MultiUserDeviceMapper.h"
#include "services/input/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

namespace {

// Key numbers the manager looks at itself.
constexpr int KEY_LCONTROL = 29;
constexpr int KEY_LSHIFT = 42;
constexpr int KEY_RSHIFT = 54;
constexpr int KEY_LALT = 56;
constexpr int KEY_RCONTROL = 157;
constexpr int KEY_RALT = 184;
// Shift, Ctrl and Alt, left and right, in the order of the manager's modifier flags.
constexpr std::array<int, 6> kModifierKeys = {KEY_LSHIFT, KEY_RSHIFT, KEY_LCONTROL, KEY_RCONTROL, KEY_LALT, KEY_RALT};

// Characters of the keys that type one, by key number: plain and with Shift (US layout, since key
// numbers are positions). Letters are handled apart because CapsLock changes them.
struct CharKey
{
    int key;
    char plain;
    char shifted;
};
constexpr CharKey kCharKeys[] = {
    {2, '1', '!'},  {3, '2', '@'},   {4, '3', '#'},  {5, '4', '$'},   {6, '5', '%'},  {7, '6', '^'},  {8, '7', '&'},
    {9, '8', '*'},  {10, '9', '('},  {11, '0', ')'}, {12, '-', '_'},  {13, '=', '+'}, {26, '[', '{'}, {27, ']', '}'},
    {39, ';', ':'}, {40, '\'', '"'}, {41, '`', '~'}, {43, '\\', '|'}, {51, ',', '<'}, {52, '.', '>'}, {53, '/', '?'},
    {55, '*', '*'}, {74, '-', '-'},  {78, '+', '+'}, {181, '/', '/'}, {57, ' ', ' '},
};

struct LetterRow
{
    int firstKey;
    std::string_view letters;
};
// Letters run in key order from the row's first key: key 30 is 'a' and key 38 is 'l'.
constexpr LetterRow kLetterRows[] = {{16, "qwertyuiop"}, {30, "asdfghjkl"}, {44, "zxcvbnm"}};

// Numpad keys: the digit with NumLock on, the navigation key with it off.
struct PadKey
{
    int key;
    char digit;
    int navigation; // 0: none
};
// The numpad 5 (key 76) has no navigation key, so without NumLock TranslateKey types nothing for
// it.
constexpr PadKey kPadKeys[] = {
    {71, '7', keys::kHome},   {72, '8', keys::kUp},   {73, '9', keys::kPageUp},
    {75, '4', keys::kLeft},   {76, '5', 0},           {77, '6', keys::kRight},
    {79, '1', keys::kEnd},    {80, '2', keys::kDown}, {81, '3', keys::kPageDown},
    {82, '0', keys::kInsert},
};

struct SpecialKey
{
    int key;
    int code;
};
constexpr SpecialKey kSpecialKeys[] = {
    {1, keys::kEsc},          {14, keys::kBackspace}, {15, keys::kTab},       {28, keys::kEnter},
    {156, keys::kEnter},      {29, keys::kLeftShift}, {42, keys::kLeftShift}, {54, keys::kRightShift},
    {157, keys::kRightShift}, {87, keys::kF11},       {88, keys::kF12},       {197, keys::kPause},
    {199, keys::kHome},       {200, keys::kUp},       {201, keys::kPageUp},   {203, keys::kLeft},
    {205, keys::kRight},      {207, keys::kEnd},      {208, keys::kDown},     {209, keys::kPageDown},
    {211, keys::kDelete},
};

// Calls a callback slot through a copy: the callback may put another one in its own slot while it
// runs (the options screen swaps its own in and restores the saved one), which must not destroy
// the running function. An empty slot is skipped; its answer is then none.
template <typename R, typename... Params, typename... Args>
std::conditional_t<std::is_void_v<R>, void, std::optional<R>> Call(const std::function<R(Params...)>& slot,
                                                                   Args&&... args)
{
    std::function<R(Params...)> callback = slot;
    if constexpr (std::is_void_v<R>) {
        if (callback)
            callback(std::forward<Args>(args)...);
    } else {
        if (!callback)
            return std::nullopt;
        // The result is wrapped in an optional, so a callback that answered can be told apart from
        // an empty slot.
        return callback(std::forward<Args>(args)...);
    }
}

bool IsDown(const input::KeyboardState& state, int key)
{
    // A key is down when the high bit of its state byte is set; the other bits are ignored.
    return (state[key] & 0x80) != 0;
}

// A device that cannot be polled is acquired again (once more when another application had it)
// and skipped for this poll; it is tried again next time.
template <typename Poll, typename Acquire> bool PollOrReacquire(Poll poll, Acquire acquire)
{
    if (poll())
        return true;
    if (acquire() == input::AcquireResult::OtherApplicationHasPriority)
        acquire();
    return false;
}

const char kDevicesTakenText[] =
    "You have entered more users than there are suitable devices, or some users are claiming too many devices.\n\n"
    "Click Yes to give each user a default device, or click No to close the application";
const char kTooManyUsersText[] =
    "There are not enough devices attached to the system for the number of users you entered.\n\n"
    "The number of users has been automatically changed to %i (the number of devices available on the system).";

} // namespace

qwInputManager* qwInputManager::GetInstance()
{
    if (!qwSingleton<qwInputManager>::GetInstance())
        new qwInputManager; // deleted by the application's Shutdown
    return qwSingleton<qwInputManager>::GetInstance();
}

qwInputManager::qwInputManager() = default;

qwInputManager::~qwInputManager()
{
    Teardown();
}

// The mapper is released first because it unassigns its devices through its reference to the
// backend, which must still exist. The callbacks are cleared too, so a manager used after Teardown
// delivers nothing until they are set again.
void qwInputManager::Teardown()
{
    if (mapper_) {
        mapper_->Release();
        mapper_.reset();
    }
    actions_.clear();
    if (backend_) {
        backend_->ReleaseJoysticks();
        backend_->Shutdown();
        backend_.reset();
    }
    initialized_ = false;
    joysticks_.clear();
    configs_.clear();
    actionCallback_ = nullptr;
    keyEventCallback_ = nullptr;
    keyCallback_ = nullptr;
    deviceCallback_ = nullptr;
}

void qwInputManager::SetBackend(std::unique_ptr<input::Backend> backend)
{
    if (backend_)
        backend_->Shutdown();
    backend_ = std::move(backend);
    // Marking the manager uninitialized makes the next Initialize initialize the new backend.
    initialized_ = false;
}

bool qwInputManager::Initialize(const std::string& configPath)
{
    // Only a successful call opens the devices. After a failure, the next call tries again with
    // the same backend.
    if (!initialized_) {
        if (!backend_)
            backend_ = input::CreateSdlBackend();
        initialized_ = backend_->Initialize();
        if (!initialized_)
            qw::DebugOutput("[qwInputManager::Initialize] : the input devices could not be opened\n");
    }
    // The config is read on every call, including a call made after the devices are already open.
    ReadConfig(configPath);
    return initialized_;
}

void qwInputManager::AddCursorActions()
{
    // These rows are appended after any actions already added, so calling this twice adds the six
    // rows twice.
    AddAction(1, 0x82000300u, 0x10, "Cursor Left / Right");
    AddAction(2, 0x82000304u, 0x10, "Cursor Up / Down");
    AddAction(3, 0x82000308u, 0x10, "Cursor Wheel");
    AddAction(4, 0x8200040Cu, 0x10, "Cursor Pri Button");
    AddAction(5, 0x8200040Eu, 0x10, "Cursor Sec Button");
    AddAction(6, 0x8200040Du, 0x10, "Cursor Ter Button");
}

bool qwInputManager::AddAction(int actionId, unsigned semantic, unsigned flags, const std::string& name)
{
    // This always succeeds and does not check for a repeated id. The rows reach the backend only
    // through the next CreateActionMap.
    actions_.push_back({actionId, semantic, flags, name});
    return true;
}

std::int32_t qwInputManager::CreateActionMap(const std::string& name, window::Window* window, int userCount,
                                             const unsigned char* actionMapGuid, unsigned genre)
{
    // Dropping the old mapper first lets its destructor unassign its devices before the format
    // they were mapped with is replaced.
    mapper_.reset();
    format_ = input::ActionFormat{};
    for (const Action& a : actions_) {
        input::Action row;
        row.actionId = a.actionId;
        row.semantic = a.semantic;
        row.flags = a.flags;
        row.name = a.name;
        format_.actions.push_back(row);
    }
    // Four bytes per action: the six cursor actions give a data size of 24.
    format_.dataSize = static_cast<std::uint32_t>(4 * format_.actions.size());
    if (actionMapGuid)
        std::memcpy(format_.guid.data(), actionMapGuid, format_.guid.size());
    format_.genre = genre;
    format_.name = name;
    // Without an initialized backend the format is still stored, but no mapper is made, so Update
    // polls no user devices.
    if (!initialized_)
        return E_FAIL;

    // One user name is given whatever userCount is. users is passed by reference, so Create's
    // clamp carries into the retries below.
    mapper_ = std::make_unique<MultiUserDeviceMapper>(std::vector<std::string>{"Player 1"}, *backend_);
    int users = userCount;
    std::int32_t result = mapper_->Create(window, users, format_, nullptr);
    // If the user answers Yes, every device is released and mapping runs again with the same user
    // count. No returns E_FAIL and keeps the mapper with whatever it assigned.
    if (result == MultiUserDeviceMapper::E_DEVICES_TAKEN) {
        if (!qw::AskYesNo(kDevicesTakenText, "Devices Are Taken", true))
            return E_FAIL;
        mapper_->Release();
        mapper_->Create(window, users, format_, nullptr);
    } else if (result == MultiUserDeviceMapper::E_TOO_MANY_USERS) {
        // The retry uses as many users as devices were assigned. For example, with 3 users asked
        // for and one device found, the box reports 1 and mapping runs again for one user.
        users = mapper_->GetAssignedCount();
        // The buffer holds the format text plus 16 characters, which is more than any int printed
        // by %i needs.
        char text[sizeof kTooManyUsersText + 16];
        std::snprintf(text, sizeof text, kTooManyUsersText, users);
        qw::ShowMessageBox(text, "Too Many Users", qw::BoxIcon::Warning);
        mapper_->Release();
        mapper_->Create(window, users, format_, nullptr);
    }
    return S_OK;
}

bool qwInputManager::SetupJoysticks(window::Window* window)
{
    if (!initialized_)
        return false;
    // Every enumerated joystick is added or refreshed, and then every known joystick is set up,
    // including those from earlier calls.
    for (const input::JoystickInfo& joystick : backend_->EnumJoysticks())
        AddJoystick(joystick);
    for (auto& [handle, device] : joysticks_)
        backend_->SetupJoystick(handle, window, device.deadZone);
    return true;
}

void qwInputManager::AddJoystick(const input::JoystickInfo& joystick)
{
    qw::Guid guid;
    guid.Data1 = joystick.guid.Data1;
    guid.Data2 = joystick.guid.Data2;
    guid.Data3 = joystick.guid.Data3;
    guid.Data4 = joystick.guid.Data4;
    auto it = configs_.find(guid);
    // An unknown GUID gets a new config stored in configs_, so a later WriteConfig saves it.
    const qw::JoystickConfig& config = it != configs_.end() ? it->second : AddJoystickConfig(guid);
    JoystickDevice device;
    device.deviceNumber = config.deviceNumber;
    device.deadZone = config.deadZone;
    // Adding a handle again replaces its device with a fresh one, so its remembered hat and axis
    // values start over.
    joysticks_[joystick.handle] = device;
}

const qw::JoystickConfig& qwInputManager::AddJoystickConfig(const qw::Guid& guid)
{
    // One more than the highest number in use. Past the last number a record may hold, the lowest
    // free one; with none free the joystick shares the last.
    constexpr int last = qw::JoystickConfig::MAX_DEVICE_NUMBER;
    // With configs numbered 0, 1 and 3, the new number is 4. A gap such as 2 is reused only once
    // some config holds the last number. Numbers out of range count as 0 or the last.
    int next = 0;
    std::vector<bool> used(last + 1, false);
    for (const auto& [g, config] : configs_) {
        const int number = std::clamp(config.deviceNumber, 0, last);
        used[number] = true;
        next = std::max(next, number + 1);
    }
    if (next > last) {
        auto free = std::find(used.begin(), used.end(), false);
        next = free == used.end() ? last : static_cast<int>(free - used.begin());
    }
    qw::JoystickConfig config;
    config.deviceNumber = next;
    config.deadZone = qw::JoystickConfig::DEFAULT_DEAD_ZONE;
    // insert_or_assign hands back the stored entry, so the returned reference refers into configs_
    // and stays valid until that entry is erased or the map is cleared.
    return configs_.insert_or_assign(guid, config).first->second;
}

void qwInputManager::SetMouseWindow(window::Window* window)
{
    if (backend_)
        backend_->SetMouseWindow(window);
}

bool qwInputManager::Update(float dt)
{
    // A NaN would stay in the repeat timer and the joystick accumulator for good.
    if (!(dt >= 0.0f) || !std::isfinite(dt))
        dt = 0.0f;
    // Without devices, Update still reports success, so the caller keeps running.
    if (!initialized_)
        return true;
    backend_->BeginPoll();

    PollKeyboard(dt);

    // Time adds up across calls. When it passes the interval, the joysticks are polled once and
    // the time beyond the interval is dropped, not carried over.
    joystickTime_ += dt;
    if (joystickTime_ > JOYSTICK_POLL_INTERVAL) {
        PollJoysticks();
        joystickTime_ = 0.0f;
    }

    // A false from PollUserDevices means the action callback asked to stop. Update returns false
    // at once, and later users are not polled in this call.
    if (mapper_) {
        for (int user = 0; user < mapper_->GetUserCount(); ++user)
            if (!PollUserDevices(mapper_->GetUserDevices(user), user))
                return false;
    }
    return true;
}

// How many repeats of the held key are due after dt more seconds of holding it.
int qwInputManager::DueRepeats(const input::KeyboardState& state, float dt)
{
    // With delay D and interval I, holding for D + 2.5I gives a due count of 2.5. So 2 repeats are
    // sent and repeatLast_ moves to D + 2I, and the half interval carries into the next poll.
    int repeats = 0;
    if (repeatKey_ != 0 && IsDown(state, repeatKey_)) {
        repeatHeld_ += dt;
        if (repeatHeld_ > REPEAT_DELAY) {
            if (repeatLast_ == 0.0f)
                repeatLast_ = REPEAT_DELAY;
            float due = (repeatHeld_ - repeatLast_) / REPEAT_INTERVAL;
            // The test is negated so that a NaN count also takes the capped branch.
            if (!(due <= static_cast<float>(MAX_REPEATS_PER_POLL))) {
                // A frame of minutes must not flood the key-event callback; the backlog is dropped.
                // Both clocks restart at the delay, so frames of years cannot add up to infinity.
                repeats = MAX_REPEATS_PER_POLL;
                repeatHeld_ = REPEAT_DELAY;
                repeatLast_ = REPEAT_DELAY;
            } else {
                repeats = static_cast<int>(due);
                repeatLast_ += static_cast<float>(repeats) * REPEAT_INTERVAL;
            }
        }
    }
    return repeats;
}

void qwInputManager::PollKeyboard(float dt)
{
    input::KeyboardState state{};
    // A failed read skips the whole poll: no key changes, no repeats, no events, and the repeat
    // clock does not advance.
    if (!backend_->ReadKeyboardState(state))
        return;

    if (keyCallback_) {
        for (int key = 0; key < input::KEY_COUNT; ++key)
            if (state[key] != previousKeys_[key])
                Call(keyCallback_, key, IsDown(state, key));
        // The snapshot is kept only while a key callback is set. A callback set later first
        // reports every key that differs from the last snapshot taken.
        previousKeys_ = state;
    }

    // Repeats are counted before this batch's events, for the key held since the last poll, using
    // the state the read just returned.
    const int repeats = DueRepeats(state, dt);

    bool capsLock = false;
    bool numLock = false;
    backend_->GetLockStates(capsLock, numLock);

    std::array<input::KeyEvent, input::KEY_EVENTS_PER_READ> buffered{};
    // A negative count from the backend is read as no events.
    int count = std::max(0, backend_->ReadKeyEvents(buffered));

    // A key event takes the modifiers as they were when it happened, not as the poll finds them:
    // a quick Shift+T arrives as four events in one poll, with Shift up again by then. A modifier
    // with an event in the batch was the opposite of its first event before it; one without was as
    // the state shows when the batch emptied the queue, and as the last poll left it otherwise.
    const bool drained = count < static_cast<int>(buffered.size());
    for (std::size_t m = 0; m < kModifierKeys.size(); ++m) {
        const int key = kModifierKeys[m];
        const auto first = std::find_if(buffered.begin(), buffered.begin() + count,
                                        [key](const input::KeyEvent& e) { return e.key == key; });
        // In the Shift+T batch, left Shift's first event is a press, so Shift is taken as up
        // before the batch. The loop below then sets it down for T and up again afterwards.
        if (first != buffered.begin() + count)
            modifiers_[m] = !first->down;
        else if (drained)
            modifiers_[m] = IsDown(state, key);
    }
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    auto updateModifiers = [&] {
        shift = modifiers_[0] || modifiers_[1];
        ctrl = modifiers_[2] || modifiers_[3];
        alt = modifiers_[4] || modifiers_[5];
    };
    updateModifiers();

    // The repeating key is captured now, so events in this batch that change repeatKey_ do not
    // redirect the repeats counted above.
    int repeatKey = repeatKey_;
    auto deliver = [&](int key, bool down) {
        std::uint8_t code = 0;
        bool special = false;
        // Only presses type. A key that TranslateKey does not know sends no event.
        if (down && keyEventCallback_ && TranslateKey(key, shift, capsLock, numLock, code, special))
            Call(keyEventCallback_, code, special, shift, alt, ctrl);
    };
    for (int i = 0; i < count; ++i) {
        const input::KeyEvent& e = buffered[i];
        if (e.key == 0) {
            // A character of the layout's own: typed as the letters the game's fonts draw for it, or
            // as the substitute character when none stands for it, so a text field can say so.
            if (e.character != 0 && keyEventCallback_) {
                // One character can give several letters: U+00DF arrives as 's' and then 's', each
                // sent with Shift off and the special flag clear.
                const std::string letters = BaseLetters(e.character);
                if (letters.empty())
                    Call(keyEventCallback_, kSubstituteCharacter, false, false, alt, ctrl);
                for (const char letter : letters)
                    Call(keyEventCallback_, static_cast<std::uint8_t>(letter), false, false, alt, ctrl);
            }
            continue;
        }
        // Modifiers are updated before the event is translated, so a Shift press followed by T in
        // the same batch types 'T'.
        for (std::size_t m = 0; m < kModifierKeys.size(); ++m)
            if (e.key == kModifierKeys[m])
                modifiers_[m] = e.down;
        updateModifiers();
        if (e.down) {
            // A key whose character came as text does not repeat its key position's character.
            repeatKey_ = e.typesNothing ? 0 : e.key;
            repeatHeld_ = 0.0f;
            repeatLast_ = 0.0f;
        } else if (e.key == repeatKey_) {
            repeatKey_ = 0;
            repeatHeld_ = 0.0f;
            repeatLast_ = 0.0f;
        }
        if (!e.typesNothing)
            deliver(e.key, e.down);
    }
    // Repeats are delivered after the batch, with the modifiers as the batch left them.
    for (int i = 0; i < repeats; ++i)
        deliver(repeatKey, true);
}

std::string qwInputManager::BaseLetters(char32_t c)
{
    // Printable ASCII comes back as itself. Control codes, DEL, U+0080 to U+00BF, the two empty
    // entries of the Latin-1 table and anything past U+017F all give the empty string.
    if (c >= 32 && c <= 126)
        return std::string(1, static_cast<char>(c));
    // Latin-1's letters from U+00C0, one entry each; "" where the code is no letter.
    static constexpr const char* kLatin1[64] = {"A", "A", "A", "A", "A",  "A",  "AE", "C", "E", "E", "E",  "E", "I",
                                                "I", "I", "I", "D", "N",  "O",  "O",  "O", "O", "O", "",   "O", "U",
                                                "U", "U", "U", "Y", "TH", "ss", "a",  "a", "a", "a", "a",  "a", "ae",
                                                "c", "e", "e", "e", "e",  "i",  "i",  "i", "i", "d", "n",  "o", "o",
                                                "o", "o", "o", "",  "o",  "u",  "u",  "u", "u", "y", "th", "y"};
    if (c >= 0xC0 && c <= 0xFF)
        return kLatin1[c - 0xC0];
    // Latin Extended-A, U+0100 to U+017F: mostly pairs of a capital and its small letter.
    struct Run
    {
        char32_t first, last;
        const char* upper;
        const char* lower;
    };
    static constexpr Run kRuns[] = {
        {0x100, 0x105, "A", "a"},   {0x106, 0x10D, "C", "c"}, {0x10E, 0x111, "D", "d"}, {0x112, 0x11B, "E", "e"},
        {0x11C, 0x123, "G", "g"},   {0x124, 0x127, "H", "h"}, {0x128, 0x131, "I", "i"}, {0x132, 0x133, "IJ", "ij"},
        {0x134, 0x135, "J", "j"},   {0x136, 0x137, "K", "k"}, {0x138, 0x138, "k", "k"}, {0x139, 0x142, "L", "l"},
        {0x143, 0x148, "N", "n"},   {0x149, 0x149, "n", "n"}, {0x14A, 0x14B, "N", "n"}, {0x14C, 0x151, "O", "o"},
        {0x152, 0x153, "OE", "oe"}, {0x154, 0x159, "R", "r"}, {0x15A, 0x161, "S", "s"}, {0x162, 0x167, "T", "t"},
        {0x168, 0x173, "U", "u"},   {0x174, 0x175, "W", "w"}, {0x176, 0x177, "Y", "y"}, {0x178, 0x178, "Y", "Y"},
        {0x179, 0x17E, "Z", "z"},   {0x17F, 0x17F, "s", "s"}};
    // Runs are checked in order and the first match wins. Case alternates from each run's first
    // code: in the run from U+0139, U+0141 is 8 past the start, which is even, so it gives "L".
    for (const Run& run : kRuns)
        if (c >= run.first && c <= run.last)
            return (c - run.first) % 2 == 0 ? run.upper : run.lower;
    return {};
}

bool qwInputManager::TranslateKey(int key, bool shift, bool capsLock, bool numLock, std::uint8_t& code, bool& special)
{
    // The tables are tried in order: typing keys, letter rows, numpad, numpad '.', F1 to F10, then
    // the special keys. The first match decides.
    special = false;
    for (const CharKey& c : kCharKeys) {
        if (c.key == key) {
            code = static_cast<std::uint8_t>(shift ? c.shifted : c.plain);
            return true;
        }
    }
    for (const LetterRow& row : kLetterRows) {
        int i = key - row.firstKey;
        if (i >= 0 && i < static_cast<int>(row.letters.size())) {
            char lower = row.letters[i];
            // When shift equals capsLock the letter is lower case, so Shift with CapsLock on types
            // 'q' for key 16.
            code = static_cast<std::uint8_t>(shift == capsLock ? lower : lower - 'a' + 'A');
            return true;
        }
    }
    for (const PadKey& p : kPadKeys) {
        if (p.key == key) {
            if (numLock) {
                code = static_cast<std::uint8_t>(p.digit);
                return true;
            }
            if (p.navigation == 0)
                return false;
            code = static_cast<std::uint8_t>(p.navigation);
            special = true;
            return true;
        }
    }
    if (key == 83) { // numpad '.': the same code either way, a character only with NumLock
        code = keys::kDelete;
        special = !numLock;
        return true;
    }
    // Keys 59 to 68 are F1 to F10 in a row, so key 60 gives 113, which is F2. F11 and F12 come
    // from the special table.
    if (key >= 59 && key <= 68) {
        code = static_cast<std::uint8_t>(keys::kF1 + key - 59);
        special = true;
        return true;
    }
    for (const SpecialKey& s : kSpecialKeys) {
        if (s.key == key) {
            code = static_cast<std::uint8_t>(s.code);
            special = true;
            return true;
        }
    }
    return false;
}

std::array<bool, 4> qwInputManager::PovToDirections(int angle)
{
    // -1 is a centred hat, so no direction is held.
    if (angle == -1)
        return {false, false, false, false};
    // Entry 0 holds below 9000 or above 27000, entry 1 between 0 and 18000, entry 2 from 9001 to
    // 26999, and entry 3 from 18001 up. So 4500 sets entries 0 and 1, and 0 sets entry 0 alone.
    return {angle < 9000 || angle > 27000, angle > 0 && angle < 18000, angle >= 9001 && angle <= 26999, angle >= 18001};
}

void qwInputManager::PollJoysticks()
{
    // With no device callback, the joysticks are neither polled nor read.
    if (!deviceCallback_)
        return;
    for (auto& entry : joysticks_) {
        const int handle = entry.first;
        JoystickDevice& device = entry.second;
        if (!PollOrReacquire([&] { return backend_->PollJoystick(handle); },
                             [&] { return backend_->AcquireJoystick(handle); }))
            continue;
        std::array<input::JoystickRecord, input::JOYSTICK_RECORDS_PER_READ> records;
        int count = backend_->ReadJoystickRecords(handle, records);
        for (int i = 0; i < count; ++i) {
            const input::JoystickRecord& r = records[i];
            switch (r.kind) {
            case input::JoystickRecord::Kind::Button:
                // The high bit of the value means pressed, sent as 100. Button indices out of
                // range are ignored.
                if (r.index >= 0 && r.index < input::JOYSTICK_BUTTONS)
                    SendJoystick(device.deviceNumber, device, BUTTON_OBJECT_BASE + r.index, (r.value & 0x80) ? 100 : 0,
                                 false);
                break;
            case input::JoystickRecord::Kind::Pov: {
                if (r.index < 0 || r.index >= input::JOYSTICK_POVS)
                    break;
                // Only directions that changed are sent, each as its own object. A hat moving from
                // 4500 to 0 releases entry 1 and leaves entry 0 held.
                std::array<bool, 4> before = PovToDirections(device.lastPov[r.index]);
                device.lastPov[r.index] = r.value;
                std::array<bool, 4> after = PovToDirections(r.value);
                for (int d = 0; d < 4; ++d)
                    if (before[d] != after[d])
                        SendJoystick(device.deviceNumber, device, POV_OBJECT_BASE + POV_OBJECT_STEP * r.index + d,
                                     after[d] ? 100 : 0, false);
                break;
            }
            case input::JoystickRecord::Kind::Axis:
                // Values out of range are clamped to the axis limits before they are split into
                // sides.
                if (r.index >= 0 && r.index < input::JOYSTICK_AXES)
                    SendAxis(device.deviceNumber, device, r.index,
                             std::clamp(r.value, input::AXIS_MIN, input::AXIS_MAX));
                break;
            }
        }
    }
}

void qwInputManager::SendAxis(int deviceNumber, JoystickDevice& device, int axis, int value)
{
    // Each axis owns two objects. Axis 1 sends positive values on object 2 and negated negative
    // ones on object 3, so a move from -300 to 500 sends 0 on 3 first and then 500 on 2.
    int positive = 2 * axis;
    int negative = positive + 1;
    // A jump across the centre between two reads releases the side it left first, so both sides
    // are never held at once.
    if (value > 0) {
        if (device.axisSent[negative] != 0)
            SendJoystick(deviceNumber, device, negative, 0, true);
        SendJoystick(deviceNumber, device, positive, value, true);
    } else if (value < 0) {
        if (device.axisSent[positive] != 0)
            SendJoystick(deviceNumber, device, positive, 0, true);
        SendJoystick(deviceNumber, device, negative, -value, true);
    } else {
        // At zero both sides are sent as released, even when neither was held.
        SendJoystick(deviceNumber, device, positive, 0, true);
        SendJoystick(deviceNumber, device, negative, 0, true);
    }
}

void qwInputManager::SendJoystick(int deviceNumber, JoystickDevice& device, int object, int value, bool analog)
{
    // Only objects below axisSent's size are remembered, but the callback is told of every object.
    if (object < static_cast<int>(device.axisSent.size()))
        device.axisSent[object] = value;
    Call(deviceCallback_, deviceNumber, object, value, analog);
}

bool qwInputManager::PollUserDevices(const std::vector<input::DeviceId>& devices, int user)
{
    // A device that fails to poll is skipped without ending the update.
    for (input::DeviceId device : devices) {
        if (!PollOrReacquire([&] { return backend_->PollDevice(device); },
                             [&] { return backend_->AcquireDevice(device); }))
            continue;
        std::array<input::ActionRecord, input::ACTION_RECORDS_PER_READ> records;
        int count = backend_->ReadActions(device, records);
        for (int i = 0; i < count; ++i) {
            const input::ActionRecord& r = records[i];
            // An empty action callback counts as an answer of true, so the records are read and
            // dropped. The pressed flag is set for any non-zero data.
            if (!Call(actionCallback_, r.action, r.data != 0, r.data, user).value_or(true))
                return false;
        }
    }
    return true;
}

bool qwInputManager::GetMouseState(input::MouseState& state)
{
    // Without initialized devices this returns false and never calls the backend, leaving state
    // unchanged.
    return initialized_ && backend_->ReadMouseState(state);
}

bool qwInputManager::GetMouseButtons(bool& button0, bool& button1, bool& button2)
{
    input::MouseState state;
    // On failure the three outputs keep the values they had.
    if (!GetMouseState(state))
        return false;
    button0 = state.buttons[0];
    button1 = state.buttons[1];
    button2 = state.buttons[2];
    return true;
}

bool qwInputManager::ReadConfig(const std::string& path)
{
    // The joystick configs are read into configs_, which AddJoystick looks up by GUID when
    // joysticks are enumerated.
    return qw::ReadInputConfig(path, configs_);
}

bool qwInputManager::WriteConfig(const std::string& path)
{
    return qw::WriteInputConfig(path, configs_);
}
