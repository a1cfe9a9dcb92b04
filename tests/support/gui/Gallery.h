#pragma once
// The gallery: one window of 800 x 600 holding one instance of every kind that layout files can
// create, each named "gallery " and its section word without brackets and standing in its own
// cell, so tests, the gallery program and benchmarks can show that every kind loads, lays out and
// draws. The tree is built in code (composite kinds through their own constructors) and written
// with the text writer into the committed layout files; records cannot hold list items, grid
// cells or tree items, so FillGallery adds them after loading, as screens do.

#include "services/base/qwTypeRecord.h"

#include <string>
#include <vector>

class guiGlyph;
class guiWindow;

namespace bftest {

// The file the gallery's proxy loads.
inline constexpr const char* kGalleryPanelFile = "gallery_panel.qwb";
inline constexpr const char* kGalleryWindowName = "Gallery Window";
// The list box the gallery's scroller wraps.
inline constexpr const char* kGalleryScrolledList = "gallery Scroller list";

// The kinds the gallery shows one of each, the window's first.
std::vector<const qwTypeRecord*> GalleryKinds();
// "gallery " and the kind's section word without its brackets.
std::string GalleryName(const qwTypeRecord& kind);

// A new gallery window (count 0; the caller takes it), and the root the proxy's file holds.
guiWindow* BuildGallery();
guiGlyph* BuildGalleryPanel();
// The items, cells and texts a record cannot hold.
void FillGallery(guiWindow& window);

// The instance of the kind in a loaded gallery: found by name below the window (through the
// proxy's loaded tree and the decorators' wrapped widgets), null when it is missing.
guiGlyph* FindGalleryInstance(guiWindow& window, const qwTypeRecord& kind);

} // namespace bftest
