#pragma once
// Skeletal sprites: what instances and their collisions read of a skeleton's pose and
// animation. Game thread only.

class CInstance;

// The box from the instance's pose; false when the skeleton gives none.
bool Skeleton_GetBox(CInstance* inst, float out[4]);
// Whether the pose's bounds changed since the last box.
bool Skeleton_BoundsChanged(CInstance* inst);
// The animation position of track 0 (the frame count image_index wraps at); false
// when the skeleton has no answer.
bool Skeleton_GetAnimationPosition(void* skeleton, int spriteIndex, float* out);
// Scales the time of the skeleton's animation state.
void Skeleton_ScaleTime(void* skeleton, float factor);
