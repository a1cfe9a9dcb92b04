// Writes the seed archives for the CFL3 fuzz target into the folder given as the first argument.

#include "tests/support/files/CFLWriter.h"

#include <cstdint>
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
    // Members large enough that their buffers are kept and reused, one of them shorter than its
    // claim; they pack to a few KiB.
    const std::size_t mib = std::size_t(1) << 20;
    CFLWriter large;
    large.Add("big\\a.raw", std::string(2 * mib, 'a'), 1).Add("big\\b.raw", std::string(3 * mib / 2, 'b'), 1);
    bftest::CFLMember cut;
    cut.name = "big\\c.raw";
    cut.content = std::string(mib + 7, 'c');
    cut.block = bftest::CFLZlibBlock(cut.content, std::uint32_t(2 * mib));
    large.Add(std::move(cut));
    ok &= save(large);
    // Many short entries, some of them repeated.
    CFLWriter many;
    for (int i = 0; i < 3000; ++i)
        many.Add("e" + std::to_string(i % 2500), "", 0);
    ok &= save(many);
    return ok ? 0 : 1;
}
