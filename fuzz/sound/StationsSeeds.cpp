// Seed corpus of the stations fuzzer: station lists whole, damaged and odd.

#include <fstream>
#include <string>
#include <vector>

namespace {

// The three values go into the element as they are, without escaping, and each element ends in a
// newline.
std::string Station(const std::string& folder, const std::string& frequency, const std::string& preset)
{
    return "<Station><directory>" + folder + "</directory><frequency>" + frequency + "</frequency><preset>" + preset +
           "</preset></Station>\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    // Two of the three stations share the same Rock folder.
    const std::string whole = Station("Music\\Rock", "98.1 FM", "1") + Station("Music\\Jazz", "101.5", "2") +
                              Station("Music\\Rock", "AM 720", "3");
    // The seeds are a whole list, the same list cut halfway, a declaration and comment with odd
    // frequency and preset text, empty and negative values, and an empty file.
    const std::vector<std::string> seeds = {
        whole,
        whole.substr(0, whole.size() / 2),
        "<?xml version=\"1.0\"?>\n<!-- radio -->\n" + Station("a", "", "1x") + Station("b", "x", " 99999999999 "),
        "<Station><directory/><preset>-1</preset></Station><Station/>",
        "",
    };
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(dir + "/seed" + std::to_string(i), std::ios::binary);
        out << seeds[i];
    }
    return 0;
}
