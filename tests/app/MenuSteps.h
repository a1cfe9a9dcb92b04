#pragma once
// Pieces of the replay's step files that several journeys through the real game take alike.

#include <string>

namespace bftest {

// The steps every run starts with: through the splash, then the game clock in fixed steps with a
// frame in a hundred drawn, and the main menu. A frame of game time is a thirtieth of a second, the
// longest step the game's frame takes, whatever the frame cost; one frame in a hundred is drawn
// (and each a screenshot asks for): the plays read the machines, not the picture, and drawing cost
// most of their time.
inline constexpr const char* kReplayFrame = "0.0333";
inline std::string StartSteps()
{
    return "key 1\n"
           "fast " +
           std::string(kReplayFrame) +
           " 100\n"
           "wait_window \"Main Window\" 120\n";
}

// Steps from the main menu: a new player of the name typed in on the career's first page, set to
// the difficulty its drop-down offers ("Easy", "Medium", "Hard"; left at a new player's when empty),
// and on to the career status.
inline std::string NewCareerPlayerSteps(const std::string& name, const std::string& difficulty = {})
{
    return "click \"Main Window\" \"career button\"\n"
           "wait_window \"Choose Player Window\"\n"
           "click \"Choose Player Window\" \"new player button\"\n"
           "wait_window \"Player Popup\"\n"
           "type " +
           name +
           "\n"
           "click \"Player Popup\" \"ok button\"\n"
           "wait_hidden \"Player Popup\"\n" +
           (difficulty.empty() ? std::string() : "choose \"Choose Player Window\" difficulty " + difficulty + "\n") +
           "click \"Choose Player Window\" \"continue button\"\n";
}

// Steps that wait (at most the seconds) for the message box and keep it under the label: its
// picture, its widgets and its text, once its first frames have passed.
inline std::string ShownBoxSteps(const std::string& label, int seconds)
{
    return "wait_window \"message box\" " + std::to_string(seconds) +
           "\n"
           "wait_until time > 0.3 10\n"
           "screenshot " +
           label + "\nlog_widgets \"message box\" " + label +
           "\n"
           "log_text \"message box\" \"text box\"\n";
}

// Steps from the main menu that begin the dump truck's training.
inline std::string TruckTrainingSteps()
{
    return "click \"Main Window\" \"training button\"\n"
           "wait_window \"Select Vehicle Window\"\n"
           "click \"Select Vehicle Window\" \"dump truck\"\n"
           "click \"Select Vehicle Window\" \"begin button\"\n";
}

// Steps that radio a training in from the game and quit from the main menu it comes back to.
inline std::string RadioInAndQuitSteps()
{
    return "click \"Game Window\" \"radio button\"\n"
           "wait_hidden \"Game Window\" 60\n"
           "wait_window \"Select Vehicle Window\" 60\n"
           "click \"Main Window\" \"quit button\"\n";
}

// Steps from the main menu that begin the dump truck's training and wait (at most the seconds) for
// the box that refuses it, keep it under the label (ShownBoxSteps) and close it.
inline std::string RefusedTruckTrainingSteps(const std::string& label, int seconds)
{
    return TruckTrainingSteps() + ShownBoxSteps(label, seconds) +
           "click \"message box\" \"ok button\"\n"
           "wait_hidden \"message box\"\n";
}

} // namespace bftest
