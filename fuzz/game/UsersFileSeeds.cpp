// Seed corpus of the players-file fuzzer: files the game writes, damaged ones and odd values.

#include "tests/support/SeedWriter.h"

#include <string>

// Seeds are the normal file, a truncated copy, an empty file, and forms with duplicate, escaped,
// malformed or extreme values.
int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    // Two players, written one element per line: the first has money and one mission score, the
    // second has only an id, a name and a difficulty.
    const std::string whole = "<User>\n    <id>0</id>\n    <name>Ann</name>\n    <start_money>1200</start_money>\n"
                              "    <difficulty>0</difficulty>\n    <mission_score>\n        <id>1</id>\n"
                              "        <passed>1</passed>\n        <speed>87.5</speed>\n"
                              "        <safety>90</safety>\n        <accuracy>80</accuracy>\n"
                              "        <total>85.8333</total>\n        <money>2075</money>\n"
                              "        <bonus>512</bonus>\n    </mission_score>\n</User>\n"
                              "<User>\n    <id>2</id>\n    <name>Bo</name>\n    <difficulty>2</difficulty>\n</User>\n";
    out.Add(whole);
    // Cut at half its length, so the text ends partway through the first player.
    out.Add(whole.substr(0, whole.size() / 2));
    out.Add("");
    out.Add("<?xml version=\"1.0\"?>\n");
    // Two players share id 0, the first gives its id twice, and the name holds escaped markup
    // characters and a two-byte UTF-8 letter.
    out.Add("<User><id>0</id><id>0</id></User><User><id>0</id><name>&lt;&amp;&gt; \xC3\x9C</name></User>");
    // An id with trailing letters, difficulty 9, a nan speed, a safety past float range, the
    // largest int as money, and a second score whose id comes after its money.
    out.Add("<User><id>12x</id><difficulty>9</difficulty><mission_score><speed>nan</speed><safety>-1e39</safety>"
            "<accuracy>1e38</accuracy><money>2147483647</money></mission_score><mission_score><money>2147483647"
            "</money><id>1</id></mission_score></User>");
    // The players sit inside an outer Users element instead of at the top level.
    out.Add("<Users><User><id>1</id></User></Users>");
    return out.Finish();
}
