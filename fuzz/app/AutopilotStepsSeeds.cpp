// Seeds: a whole training run, every step form, and a few near-misses.

#include "tests/support/SeedWriter.h"

// Seeds cover every step form the parser knows, plus two lines at the end that it should refuse.
int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    // A whole run in file order: waits with and without a timeout, clicks, keys, a hold_control
    // ended by each of two objectives, and a screenshot.
    out.Add("key 1\n"
            "wait_window \"Main Window\" 120\n"
            "click \"Main Window\" \"training button\"\n"
            "wait_window \"Select Vehicle Window\"\n"
            "click \"Select Vehicle Window\" \"dump truck\"\n"
            "click \"Select Vehicle Window\" \"begin button\"\n"
            "wait_window \"Game Window\" 300\n"
            "key 1\n"
            "hold_control Common \"Throttle Up\" until objective 0 120\n"
            "hold_control DumpTruck \"Raise Bed\" until objective 1\n"
            "screenshot training_1\n"
            "click \"Game Window\" \"radio button\"\n"
            "wait_hidden \"Game Window\" 30\n");
    // Opens with a comment line, then typed text, expect_text and log_text, and the other until
    // forms of hold_control; the last line ends in \r\n.
    out.Add("# career\ntype Tester\nexpect_text \"Career Status Window\" money \"$ 1000\" 5\n"
            "log_text \"Contract Window\" \"bonus pay\"\nwait_objective 1 60\n"
            "hold_control Common \"Throttle Up\" until moved 3.5 30\n"
            "hold_control Common \"Throttle Up\" until shown \"Mission Complete Window\"\n"
            "hold_control Common \"Throttle Up\" until hidden \"Game Window\"\r\n");
    // Timing and motion steps, every compare operator in wait_until and loop_until, and loop lines
    // stacked before a loop_until.
    out.Add("fast 0.0333 10\npress Common \"Throttle Up\"\nrelease Common \"Throttle Up\"\n"
            "drive_to 128 90.5 3 60\nreverse_to 120 -40 2.5\naim_cab Excavator 70 100 2\n"
            "reach CraneHook 128 66 0.5 30\nloop\nhold_control Excavator \"Lower Arm\" until tool_height < -0.3 20\n"
            "wait_until tool_distance 128 66 <= 1.5\nloop_until dirt >= 20 40\nwait_until time > 2\n"
            "log_state\nmark \"job 1\"\nwait_until hook != -1 10\nloop\nloop\nloop_until x > 3 2\n");
    // The right and middle button names and a negative drag fraction.
    out.Add("click_row \"Options Window\" \"controls list\" \"Lower Bed\" right\n"
            "click_at \"Options Window\" \"resolution slider\" 0 0.5 middle\n"
            "drag_thumb \"Options Window\" \"resolution slider\" -0.5\n");
    // Near-miss: escaped quotes and a backslash inside typed text, then a key number of 256.
    out.Add("type \"a \\\"b\\\" \\\\\"\nkey 256\n");
    // Near-miss: a quote left open to the end of the line.
    out.Add("click \"open\nfly away\n");
    return out.Finish();
}
