#pragma once
// The physics world, as instances meet it. Game thread only.

class QXObjectBase;

// An instance leaves the collector's roots: its body, when it has one, is destroyed in
// the physics world and its record freed.
void Physics_DestroyInstanceBody(QXObjectBase* inst);
