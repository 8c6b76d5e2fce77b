// The installed skeletal runtime: the null one unless a runtime is installed.
#include "Files/Sprite/SkeletonRuntime.h"

namespace {
ISkeletonRuntime s_nullRuntime;
ISkeletonRuntime* s_runtime = &s_nullRuntime;
}  // namespace

ISkeletonRuntime* Skeleton_Runtime() { return s_runtime; }
void Skeleton_SetRuntime(ISkeletonRuntime* runtime) { s_runtime = runtime ? runtime : &s_nullRuntime; }
