#pragma once
// The layers of the current room as instances meet them. Game thread only.

class CInstance;

// Starts the layer system afresh (before the game data is read).
void Layer_InitSystem();
// The layer with this id: its depth and whether it is a dynamic layer (one made
// automatically for a depth). False when the current room has none.
bool Layer_Find(int layerId, float* depth, bool* dynamic);
// The id of the current room's layer with this name; false when there is none.
bool Layer_GetIdFromName(const char* name, int* layerId);
// Puts the instance into the instance element of the layer with this id / takes it
// out of its layer's.
void Layer_AddInstance(CInstance* inst, int layerId);
void Layer_RemoveInstance(CInstance* inst);
// The marking step: the layer scripts' instance joins the generation's roots.
void Layer_AddGCRoots(int generation);
