#pragma once
// The pictures of the HUD and help arrows, the depth gauge's stick and the cab interiors: a
// physical object built from a model file only for what it shows. Its bodies leave the physics
// world at once, so the picture never falls, collides or costs a step; a model without bodies
// shows its geometry objects through the mesh cache instead. Built with the light-effects flag
// raised, so the model's lights come with it.

#include <memory>
#include <string>

class PhysicalObject;
class qw3DObject;

// Never null; an object whose file could not be read has an empty model (and no model file).
std::unique_ptr<PhysicalObject> BuildShownObject(const std::string& modelPath);

// Hangs the object's model under the holder with the name, hidden or shown; the model, or null
// when it could not be hung there.
qw3DObject* HangShownModel(qw3DObject& holder, PhysicalObject& object, const std::string& name, bool shown);
