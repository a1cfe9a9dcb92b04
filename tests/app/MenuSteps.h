#pragma once
// Pieces of the replay's step files that several journeys through the real game take alike.

#include <string>

namespace bftest {

// Steps from the main menu: a new player of the name typed in on the career's first page, and on to
// the career status.
inline std::string NewCareerPlayerSteps(const std::string& name)
{
    return "click \"Main Window\" \"career button\"\n"
           "wait_window \"Choose Player Window\"\n"
           "click \"Choose Player Window\" \"new player button\"\n"
           "wait_window \"Player Popup\"\n"
           "type " +
           name +
           "\n"
           "click \"Player Popup\" \"ok button\"\n"
           "wait_hidden \"Player Popup\"\n"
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

} // namespace bftest
