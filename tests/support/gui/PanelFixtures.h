#pragma once
// Layout fixtures of the panel kinds, written by the GUI's own writers, so they are canonical:
// a window holding a text box with its inner text, a slider with its thumb, an anchored group with
// an aspect rule, a split frame with content in a slot, and a proxy naming a panel file.

#include <cstdint>
#include <string>
#include <vector>

namespace bftest {

// The file the fixture's proxy names; it is not written, so a read leaves the proxy empty.
inline constexpr const char* kPanelsProxyFile = "common\\panel.qwb";

std::string PanelKindsText();
std::vector<std::uint8_t> PanelKindsBinary();

} // namespace bftest
