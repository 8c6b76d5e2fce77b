#pragma once
// The skeletal-animation runtime behind skeletal sprites, as the engine calls it. No
// runtime is linked into this runner: the null runtime (the base class as it stands)
// builds no skeleton, says why through LastError, gives no instance a skeleton state,
// and answers every query with nothing. A real runtime derives from it and is
// installed with Skeleton_SetRuntime. Game thread only.
#include <cstdint>

class CInstance;
class CSprite;
struct TPE;

// One atlas page of a skeleton block: its size and the sprite's page entry it lies on.
struct SkeletonPage {
  uint32_t width, height, spare;
  const TPE* entry;
};

// A skeleton sprite's setup data and an instance's skeleton state, opaque to the engine.
struct SkeletonData;
struct SkeletonState;

class ISkeletonRuntime {
 public:
  virtual ~ISkeletonRuntime() = default;
  // Why the last load built no skeleton.
  virtual const char* LastError() const { return "no skeleton: skeletal animation is not available in this runner"; }
  // From a sprite's block: the skeleton description and atlas text with the pages.
  virtual SkeletonData* LoadFromData(const char*, uint32_t, const char*, uint32_t, const SkeletonPage*, int) {
    return nullptr;
  }
  // From a description file and its atlas file (with the page images they name).
  virtual SkeletonData* LoadFromFiles(const char*, const char*) { return nullptr; }
  virtual void Free(SkeletonData*) {}
  // The instance's state, made on first use for a skeletal sprite; none without one.
  virtual SkeletonState* StateOf(CInstance*) { return nullptr; }

  // Instance state operations (tracks from 0; frames and times in single precision).
  virtual bool SetAnimation(SkeletonState*, int, const char*, bool) { return false; }
  virtual const char* AnimationName(SkeletonState*, int) { return ""; }
  virtual void ClearTrack(SkeletonState*, int) {}
  virtual void SetMix(SkeletonState*, const char*, const char*, float) {}
  virtual float AnimationFrame(SkeletonState*, int) { return -1; }
  virtual void SetAnimationFrame(SkeletonState*, int, float) {}
  virtual int TrackFrameCount(SkeletonState*, int) { return 0; }
  virtual float AnimationDuration(SkeletonState*, const char*) { return 0; }
  virtual int AnimationFrames(SkeletonState*, const char*) { return 0; }
  virtual bool AnimationFinished(SkeletonState*, int) { return false; }
  virtual bool AnimationLooping(SkeletonState*, int) { return false; }
  virtual const char* Skin(SkeletonState*) { return ""; }
  virtual void SetSkinByName(SkeletonState*, const char*) {}
  virtual const char* Attachment(SkeletonState*, const char*) { return ""; }
  virtual void SetAttachment(SkeletonState*, const char*, const char*) {}
  virtual bool HasCreatedAttachment(SkeletonState*, const char*) { return false; }
  virtual void CreateAttachment(SkeletonState*, const char*, CSprite*, int, float, float, float, float, float,
                                uint32_t, float, bool) {}
  virtual bool DestroyAttachment(SkeletonState*, const char*) { return false; }
  virtual uint32_t SlotColour(SkeletonState*, const char*) { return 0; }
  virtual float SlotAlpha(SkeletonState*, const char*) { return 0; }
  virtual void SetSlotColour(SkeletonState*, const char*, uint32_t, float) {}
  virtual void SetDrawCollision(SkeletonState*, bool) {}
  virtual int NumBounds(SkeletonState*) { return 0; }
  virtual bool MinMax(SkeletonState*, float[4]) { return false; }
};

ISkeletonRuntime* Skeleton_Runtime();
// Installs a runtime (none: the null runtime again).
void Skeleton_SetRuntime(ISkeletonRuntime* runtime);
// The built-in routine of a skeleton built-in by name, or none.
using SkeletonBuiltin = void (*)(struct RValue&, class QXObjectBase*, class QXObjectBase*, int, struct RValue*);
SkeletonBuiltin Skeleton_FindBuiltin(const char* name);
