// The creator of every kind that can stand in a layout file, entered into the registries once, on
// their first use.

#include "gui/core/guiCreator.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"

namespace gui {

void RegisterKinds()
{
    static const guiKindCreator<guiWindow> window;
    static const guiKindCreator<guiPlaceholder> placeholder;
    RegisterCreator(window);
    RegisterCreator(placeholder);
}

} // namespace gui
