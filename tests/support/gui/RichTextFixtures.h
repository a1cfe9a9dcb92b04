#pragma once
// Layout fixtures of the rich-text and decorator kinds, written by the GUI's own writers, so they
// are canonical: a window holding a display box with runs and an image, a border, a background and
// a caption, each wrapping a placeholder.

#include <cstdint>
#include <string>
#include <vector>

namespace bftest {

std::string RichTextKindsText();
std::vector<std::uint8_t> RichTextKindsBinary();
// Markup samples in the forms screens and scripts write.
std::vector<std::string> MarkupSamples();

} // namespace bftest
