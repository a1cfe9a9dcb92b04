/*
 * Four seeds pair one-, two-, zero- and three-byte delimiters with streams where the delimiters
 * repeat, nest or only partly match.
 */
#include "tests/support/SeedWriter.h"

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    // lengths, opening, closing, stream
    out.Add(std::string("\x01\x01<>", 4) + "a<b>c<d>");
    out.Add(std::string("\x02\x02[[]]", 6) + "[a[[v]]{{x]]");
    out.Add(std::string("\x00\x01>", 3) + "abc>def>");
    out.Add(std::string("\x03\x03<!-->x", 8) + "<!- <!-- body ->x-->x tail");
    return out.Finish();
}
