// Generates the bitmap font files the game loads at start-up: one face at one pixel size each,
// packed by the same code that builds fonts at run time, written as .qwff with a compressed page.
//
//   make_fonts <folder>                                   the nine start-up fonts into folder
//   make_fonts --pattern <fontconfig pattern> --size <pixels> --out <file>   one font

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/fonts/qwFontBuilder.h"

namespace {

struct FontJob
{
    const char* file;
    const char* family;   // the family asked for
    const char* style;    // fontconfig style suffix
    const char* fallback; // when the family is not installed
    unsigned size;
};

const FontJob kJobs[] = {
    {"fg_mcn12.qwff", "DejaVu Sans Condensed", "", "DejaVu Sans", 12},
    {"fg_mcn14.qwff", "DejaVu Sans Condensed", "", "DejaVu Sans", 14},
    {"fg_mcn16.qwff", "DejaVu Sans Condensed", "", "DejaVu Sans", 16},
    {"fg_dcn14.qwff", "DejaVu Sans Condensed", ":bold", "DejaVu Sans", 14},
    {"fg_dcn16.qwff", "DejaVu Sans Condensed", ":bold", "DejaVu Sans", 16},
    {"fg_d18.qwff", "DejaVu Sans", ":bold", "DejaVu Sans", 18},
    {"fg_d20.qwff", "DejaVu Sans", ":bold", "DejaVu Sans", 20},
    {"fg_d24.qwff", "DejaVu Sans", ":bold", "DejaVu Sans", 24},
    {"fg_d26.qwff", "DejaVu Sans", ":bold", "DejaVu Sans", 26},
};

bool HasFamily(const std::string& families, const std::string& family)
{
    std::size_t start = 0;
    while (start <= families.size()) {
        const std::size_t end = families.find(',', start);
        if (families.substr(start, end == std::string::npos ? std::string::npos : end - start) == family)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Flags 0: unhinted, as the fonts built at run time by default.
bool Generate(const std::string& pattern, unsigned size, const std::string& out)
{
    std::string file;
    if (!MatchFontPattern(pattern, file)) {
        std::fprintf(stderr, "make_fonts: no face for \"%s\"\n", pattern.c_str());
        return false;
    }
    qwFontPage page;
    if (!RenderFontPage(file, size, 0, 0, page) || !WriteFontPageFile(out, page, true)) {
        std::fprintf(stderr, "make_fonts: cannot make %s from %s\n", out.c_str(), file.c_str());
        return false;
    }
    return true;
}

int GenerateAll(const std::string& folder)
{
    int failures = 0;
    for (const FontJob& job : kJobs) {
        std::string pattern = std::string(job.family) + job.style;
        std::string file, families;
        if (!MatchFontPattern(pattern, file, &families) || !HasFamily(families, job.family)) {
            pattern = std::string(job.fallback) + job.style;
            std::printf("make_fonts: %s is not installed; %s uses %s\n", job.family, job.file, pattern.c_str());
        }
        if (!Generate(pattern, job.size, folder + "/" + job.file))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2)
        return GenerateAll(argv[1]);
    std::string pattern, out;
    unsigned size = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--pattern")
            pattern = argv[i + 1];
        else if (key == "--size")
            size = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (key == "--out")
            out = argv[i + 1];
    }
    if (pattern.empty() || size == 0 || out.empty()) {
        std::fprintf(stderr, "usage: make_fonts <folder> | --pattern <p> --size <n> --out <file>\n");
        return 2;
    }
    return Generate(pattern, size, out) ? 0 : 1;
}
