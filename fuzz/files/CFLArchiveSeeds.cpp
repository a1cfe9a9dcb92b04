// Writes the seed archives for the CFL3 fuzz target into the folder given as the first argument.

#include "tests/support/files/CFLWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    using bftest::CFLWriter;
    int n = 0;
    auto save = [&](const CFLWriter& w) { return w.WriteFile(dir + "/seed" + std::to_string(n++) + ".cfz"); };

    bool ok = true;
    ok &= save(CFLWriter().Add("common\\main.qwb", "main file body", 1).Add("readme.txt", "a\r\nb\rc\r", 0));
    ok &= save(CFLWriter().Add("UI\\splash.bmp", std::string(300, 's'), 0x101).Add("UI\\x.tga", "tga", 0x100));
    ok &= save(CFLWriter().Add("a", "first").Add("a", "second", 0).Add("no\\filter", "x", 2));
    CFLWriter appended;
    appended.appended = true;
    appended.prefix.assign(40, 'p');
    appended.Add("Levels\\one.py", "print('x')\r\n", 1);
    ok &= save(appended);
    CFLWriter stored;
    stored.directoryMethod = 0;
    stored.Add("short", "0123456789", 0);
    stored.members[0].unpackedSize = 1000;
    ok &= save(stored);
    ok &= save(CFLWriter());
    return ok ? 0 : 1;
}
