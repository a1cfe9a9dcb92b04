/*
 * Loads the named layout and hangs its tree under the proxy. The readers and SetProperties all go
 * through SetFilename, which empties the proxy before loading, so a new name replaces the old
 * tree. The writers store only m_Filename, ahead of the glyph's own fields.
 */
#include "gui/widgets/guiProxy.h"

#include "gui/core/guiProperties.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "services/base/qwPath.h"

guiProxy::guiProxy(const guiCoord& position, const guiCoord& size)
{
    m_Listed = false;
    SetPosition(position);
    SetSize(size);
}

guiProxy::guiProxy(gui::TextReader& in)
{
    m_Listed = false;
    ReadText(in);
}

guiProxy::guiProxy(gui::BinaryReader& in)
{
    m_Listed = false;
    ReadBinary(in);
}

guiProxy::~guiProxy()
{
    RemoveAllChildren();
}

void guiProxy::SetFilename(const std::string& name)
{
    // Emptied first, so an empty or unloadable name still drops the previous tree.
    RemoveAllChildren();
    m_Filename = name;
    if (name.empty())
        return;
    guiGlyph* root = nullptr;
    // Uses the manager's loader when a manager exists, otherwise the layout reader directly.
    if (guiManager* manager = guiManager::GetInstance())
        root = manager->LoadLayout(name);
    else
        root = gui::LoadLayout(name).root;
    if (!root)
        return;
    // Added while this proxy's device objects exist, the tree gets its own at once.
    AddChild(root);
    // Marked unsaved so that the loaded tree stays out of the proxy's own record.
    root->SetSaved(false);
}

void guiProxy::WriteText(gui::TextWriter& out) const
{
    out.Line("Filename", m_Filename);
    guiGlyph::WriteText(out);
}

void guiProxy::ReadText(gui::TextReader& in)
{
    std::string name;
    if (in.Line("Filename", name)) {
        // Only text names are normalized; binary names are noted and loaded as stored.
        name = NormalizePath(name);
        // The name is recorded with the reading context before the file is loaded.
        in.Context().NoteReference(name);
        SetFilename(name);
    }
    guiGlyph::ReadText(in);
}

void guiProxy::WriteBinary(gui::BinaryWriter& out) const
{
    out.String(m_Filename);
    guiGlyph::WriteBinary(out);
}

void guiProxy::ReadBinary(gui::BinaryReader& in)
{
    std::string name;
    if (in.String(name)) {
        in.Context().NoteReference(name);
        SetFilename(name);
    }
    guiGlyph::ReadBinary(in);
}

bool guiProxy::GetProperties(gui::PropertyList& list) const
{
    list.Add("Filename", m_Filename, gui::ActiveFilename{m_Filename, "*.qwb"});
    return guiGlyph::GetProperties(list);
}

bool guiProxy::SetProperties(const gui::PropertyList& list)
{
    if (const gui::Property* p = list.Find("Filename")) {
        // A property set from an editor carries an ActiveFilename; any other value falls back to
        // the property's text.
        if (const auto* file = std::any_cast<gui::ActiveFilename>(&p->value))
            SetFilename(file->path);
        else
            SetFilename(p->text);
    }
    return guiGlyph::SetProperties(list);
}
