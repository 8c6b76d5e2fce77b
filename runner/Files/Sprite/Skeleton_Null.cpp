// Skeletons until the skeletal runtime exists: no skeleton answers anything.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Sprite/Skeleton.h"

[[gnu::weak]] bool Skeleton_GetBox(CInstance*, float*) { return false; }
[[gnu::weak]] bool Skeleton_BoundsChanged(CInstance*) { return false; }
[[gnu::weak]] bool Skeleton_GetAnimationPosition(void*, int, float*) { return false; }
[[gnu::weak]] void Skeleton_ScaleTime(void*, float) {}
