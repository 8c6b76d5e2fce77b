// Effect structs until they exist: none can be made, so bus slots stay empty.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Sound/Effects/AudioEffect.h"

[[gnu::weak]] QXObjectBase* AudioEffectStruct_Create(uint32_t, QXObjectBase*) { return nullptr; }
[[gnu::weak]] std::shared_ptr<AudioEffect> AudioEffectStruct_MakeInstance(QXObjectBase*) { return nullptr; }
[[gnu::weak]] void AudioEffectStruct_ForgetInstance(QXObjectBase*, AudioEffect*) {}
