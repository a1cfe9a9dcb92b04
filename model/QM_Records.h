#pragma once
// Every record kind of the model file, for the factory, the container and tools.

#include "model/QM_GeoObject.h"
#include "model/QM_Material.h"
#include "model/QM_MaterialList.h"
#include "model/QM_Mesh.h"
#include "model/QM_NodeTM.h"
#include "model/QM_ObjectList.h"
#include "model/QM_Scene.h"
#include "model/QM_Texture.h"
#include "model/QM_TextureList.h"
