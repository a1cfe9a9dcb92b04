// Markup samples in the forms screens and scripts write, as the seed corpus of the markup target.

#include "tests/support/SeedWriter.h"
#include "tests/support/gui/RichTextFixtures.h"

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    for (const std::string& markup : bftest::MarkupSamples())
        out.Add(markup);
    return out.Finish();
}
