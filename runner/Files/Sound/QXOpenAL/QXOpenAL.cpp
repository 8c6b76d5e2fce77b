// The device layer's context, sources, buffers, listener and error code.
#include <cmath>
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Platform/MemoryManager.h"

QXOpenALState g_QXOpenAL;

namespace {
// Holds the current context's lock for a scope; null when there is no context.
struct ContextLock {
  ALCcontext* ctx;
  ContextLock() : ctx(g_QXOpenAL.current.load()) {
    if (ctx) Mutex_Lock(&ctx->lock);
  }
  ~ContextLock() {
    if (ctx) Mutex_Unlock(&ctx->lock);
  }
  ContextLock(const ContextLock&) = delete;
  ContextLock& operator=(const ContextLock&) = delete;
};

bool InRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Takes a buffer out of the queue it stands in.
void UnlinkFromQueue(ALbuffer* b) {
  ALsource* s = b->queueOwner;
  if (!s) return;
  if (b->queuePrev) {
    b->queuePrev->queueNext = b->queueNext;
  } else {
    s->queueHead = b->queueNext;
  }
  if (b->queueNext) {
    b->queueNext->queuePrev = b->queuePrev;
  } else {
    s->queueTail = b->queuePrev;
  }
  b->queueNext = b->queuePrev = nullptr;
  b->queueOwner = nullptr;
}

void FreeBuffer(ALbuffer* b) {
  if (b->flags & 1) MemFree((void*)b->data);
  MemFree(b->fileName);
  delete b;
}

uint32_t FramesOf(double seconds, int frequency) {
  const double f = seconds * frequency;
  if (!(f > 0)) return 0;
  return f >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)f;
}
}  // namespace

void QXOpenAL_SetError(int code) { g_QXOpenAL.error.store(code, std::memory_order_relaxed); }

int alGetError() { return g_QXOpenAL.error.exchange(0, std::memory_order_relaxed); }

int QXOpenAL_BytesPerSample(int format) {
  switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_QUAD8_LOKI: return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_QUAD16_LOKI: return 2;
    case AL_FORMAT_QUAD32:
    case AL_FORMAT_51CHN32:
    case AL_FORMAT_61CHN32:
    case AL_FORMAT_71CHN32:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_STEREO_FLOAT32: return 4;
    case AL_FORMAT_MONO_DOUBLE:
    case AL_FORMAT_STEREO_DOUBLE: return 8;
    default: return 0;
  }
}

int QXOpenAL_ChannelCount(int format) {
  switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_MONO_DOUBLE: return 1;
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_STEREO_FLOAT32:
    case AL_FORMAT_STEREO_DOUBLE: return 2;
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_QUAD32:
    case AL_FORMAT_QUAD8_LOKI:
    case AL_FORMAT_QUAD16_LOKI: return 4;
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_51CHN32: return 6;
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_61CHN32: return 7;
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_71CHN32: return 8;
    default: return 0;
  }
}

ALsource* QXOpenAL_FindSource(ALCcontext* ctx, int name) {
  if (!ctx) return nullptr;
  for (ALsource* s = ctx->firstSource; s; s = s->next) {
    if (s->name == name) return s;
  }
  return nullptr;
}

ALbuffer* QXOpenAL_FindBuffer(ALCcontext* ctx, int name) {
  if (!ctx || name == 0) return nullptr;
  for (ALbuffer* b = ctx->firstBuffer; b; b = b->next) {
    if (b->name == name) return b;
  }
  return nullptr;
}

void QXOpenAL_SetTickTime(int64_t now) {
  g_QXOpenAL.tickTime.store(now, std::memory_order_relaxed);
  if (!g_QXOpenAL.previousBlockSet.exchange(true)) g_QXOpenAL.previousBlockTime.store(now);
}

// --- context -----------------------------------------------------------------------------------

ALCcontext* alcCreateContext(ALCdevice_struct* device) {
  ALCcontext* ctx = new ALCcontext();
  Mutex_Init(&ctx->lock, "ALC");
  ctx->device = device;
  return ctx;
}

void alcDestroyContext(ALCcontext* ctx) {
  if (!ctx) return;
  if (g_QXOpenAL.current == ctx) g_QXOpenAL.current = nullptr;
  for (ALbuffer* b = ctx->firstBuffer; b;) {
    ALbuffer* next = b->next;
    FreeBuffer(b);
    b = next;
  }
  for (ALsource* s = ctx->firstSource; s;) {
    ALsource* next = s->next;
    delete s;
    s = next;
  }
  for (ALsource* s = ctx->freeSources; s;) {
    ALsource* next = s->next;
    delete s;
    s = next;
  }
  Mutex_Destroy(&ctx->lock);
  delete ctx;
}

bool alcMakeContextCurrent(ALCcontext* ctx) {
  g_QXOpenAL.current = ctx;
  return true;
}

ALCcontext* GetCurrentALContext() { return g_QXOpenAL.current.load(); }

ALCdevice_struct* alcGetContextsDevice(ALCcontext* ctx) { return ctx ? ctx->device : nullptr; }

bool QXOpenAL_Init(void* a, void* b) {
  if (g_QXOpenAL.initialised || ((a == nullptr) != (b == nullptr))) return false;
  ALCdevice_struct* device = OpenAudioDevice(nullptr);
  ALCcontext* ctx = alcCreateContext(device);
  if (!alcMakeContextCurrent(ctx)) {
    alcDestroyContext(ctx);
    alcCloseDevice(device);
    return false;
  }
  g_QXOpenAL.initialised = true;
  return true;
}

void QXOpenAL_Reset() {
  ALCcontext* ctx = g_QXOpenAL.current.load();
  if (ctx) {
    ALCdevice_struct* device = ctx->device;
    alcMakeContextCurrent(nullptr);
    if (device) alcCloseDevice(device);
    alcDestroyContext(ctx);
  }
  g_QXOpenAL.initialised = false;
  g_QXOpenAL.deviceThreads = true;
  g_QXOpenAL.error = 0;
  g_QXOpenAL.tickTime = 0;
  g_QXOpenAL.previousBlockTime = 0;
  g_QXOpenAL.previousBlockSet = false;
}

// --- listener ----------------------------------------------------------------------------------

void alListener3f(int parameter, float x, float y, float z) {
  ContextLock l;
  if (!l.ctx) return;
  float* v = parameter == AL_POSITION ? l.ctx->listenerPosition : parameter == AL_VELOCITY ? l.ctx->listenerVelocity : nullptr;
  if (!v) return QXOpenAL_SetError(AL_INVALID_ENUM);
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

void alListenerf(int parameter, float value) {
  ContextLock l;
  if (!l.ctx) return;
  if (parameter != AL_GAIN) return QXOpenAL_SetError(AL_INVALID_ENUM);
  if (value < 0) return QXOpenAL_SetError(AL_INVALID_VALUE);
  l.ctx->listenerGain = value;
}

void alListenerfv(int parameter, const float* values) {
  ContextLock l;
  if (!l.ctx) return;
  if (!values) return QXOpenAL_SetError(AL_INVALID_VALUE);
  switch (parameter) {
    case AL_POSITION: std::memcpy(l.ctx->listenerPosition, values, sizeof(float) * 3); break;
    case AL_VELOCITY: std::memcpy(l.ctx->listenerVelocity, values, sizeof(float) * 3); break;
    case AL_GAIN:
      if (values[0] < 0) return QXOpenAL_SetError(AL_INVALID_VALUE);
      l.ctx->listenerGain = values[0];
      break;
    case AL_ORIENTATION:
      std::memcpy(l.ctx->listenerAt, values, sizeof(float) * 3);
      std::memcpy(l.ctx->listenerUp, values + 3, sizeof(float) * 3);
      break;
    default: QXOpenAL_SetError(AL_INVALID_ENUM);
  }
}

void alDistanceModel(int model) {
  ContextLock l;
  if (!l.ctx) return;
  if (model != 0 && (model < AL_INVERSE_DISTANCE || model > AL_EXPONENT_DISTANCE_SCALED)) {
    return QXOpenAL_SetError(AL_INVALID_VALUE);
  }
  l.ctx->distanceModel = model;
}

// --- sources -----------------------------------------------------------------------------------

void alGenSources(int n, int* names) {
  ContextLock l;
  if (!l.ctx || !names) return;
  ALCcontext* ctx = l.ctx;
  for (int i = 0; i < n; ++i) {
    ALsource* s = ctx->freeSources;
    if (s) {
      ctx->freeSources = s->next;
    } else {
      s = new ALsource();
      s->name = ctx->nextSourceName++;
    }
    s->next = nullptr;
    s->prev = ctx->lastSource;
    if (ctx->lastSource) {
      ctx->lastSource->next = s;
    } else {
      ctx->firstSource = s;
    }
    ctx->lastSource = s;
    names[i] = s->name;
  }
}

void alDeleteSources(int n, const int* names) {
  ContextLock l;
  if (!l.ctx || !names) return;
  ALCcontext* ctx = l.ctx;
  for (ALsource* s = ctx->firstSource; s;) {
    ALsource* next = s->next;
    bool listed = false;
    for (int i = 0; i < n && !listed; ++i) listed = names[i] == s->name;
    if (listed) {
      if (s->prev) {
        s->prev->next = s->next;
      } else {
        ctx->firstSource = s->next;
      }
      if (s->next) {
        s->next->prev = s->prev;
      } else {
        ctx->lastSource = s->prev;
      }
      s->prev = nullptr;
      s->next = ctx->freeSources;
      ctx->freeSources = s;
    }
    s = next;
  }
}

void alSourcePlay(int name) {
  ContextLock l;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s) return;
  s->state = AL_PLAYING;
  s->listenerMask = l.ctx->playListenerMask;
  s->playTime = g_QXOpenAL.tickTime.load(std::memory_order_relaxed);
  s->firstMix = true;
  s->startDelay = 0;
}

void alSourcePause(int name) {
  ContextLock l;
  if (ALsource* s = QXOpenAL_FindSource(l.ctx, name)) s->state = AL_PAUSED;
}

void alSourceStop(int name) {
  ContextLock l;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s) return;
  s->state = AL_STOPPED;
  s->buffersProcessed = s->buffersQueued;
}

void alSetPlayListenerMask(int mask) {
  ContextLock l;
  if (l.ctx) l.ctx->playListenerMask = mask;
}

void alSourceQueueBuffers(int name, int n, const int* buffers) {
  ContextLock l;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s || !buffers) return;
  for (int i = 0; i < n; ++i) {
    ALbuffer* b = QXOpenAL_FindBuffer(l.ctx, buffers[i]);
    // A buffer stands in one queue at a time: a second queueing would tangle the links.
    if (!b || b->queueOwner) continue;
    b->queueOwner = s;
    b->queuePrev = s->queueTail;
    b->queueNext = nullptr;
    if (s->queueTail) {
      s->queueTail->queueNext = b;
    } else {
      s->queueHead = b;
    }
    s->queueTail = b;
    ++s->buffersQueued;
  }
  if (!s->currentBuffer) s->currentBuffer = s->queueHead;
}

void alSourceUnqueueBuffers(int name, int n, int* buffers) {
  ContextLock l;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s) return;
  if (n < 0 || s->buffersProcessed < n || !buffers) return QXOpenAL_SetError(AL_INVALID_VALUE);
  for (int i = 0; i < n; ++i) {
    ALbuffer* b = s->queueHead;
    if (!b) break;
    UnlinkFromQueue(b);
    buffers[i] = b->name;
    if (s->currentBuffer == b) s->currentBuffer = nullptr;
  }
  s->buffersQueued -= n;
  s->buffersProcessed -= n;
}

void alSourcef(int name, int parameter, float value) {
  ContextLock l;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s) return;
  switch (parameter) {
    case AL_CONE_INNER_ANGLE:
      if (!InRange(value, 0, 360)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->coneInnerAngle = value;
      break;
    case AL_CONE_OUTER_ANGLE:
      if (!InRange(value, 0, 360)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->coneOuterAngle = value;
      break;
    case AL_PITCH:
      if (!(value >= 0)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->pitch = value < 0.001f ? 0.001f : value;
      break;
    case AL_GAIN:
      if (!(value >= 0)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->gain = value;
      break;
    case AL_MIN_GAIN:
      if (!InRange(value, 0, 1)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->minGain = value;
      break;
    case AL_MAX_GAIN:
      if (!InRange(value, 0, 1)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->maxGain = value;
      break;
    case AL_REFERENCE_DISTANCE:
      if (!(value >= 0)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->referenceDistance = value;
      break;
    case AL_ROLLOFF_FACTOR:
      if (!(value >= 0)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->rolloffFactor = value;
      break;
    case AL_CONE_OUTER_GAIN:
      if (!InRange(value, 0, 1)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->coneOuterGain = value;
      break;
    case AL_MAX_DISTANCE:
      if (!(value >= 0)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->maxDistance = value;
      break;
    case AL_SEC_OFFSET:
      if (!(value >= 0)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      if (ALbuffer* b = s->currentBuffer) {
        const uint32_t f = FramesOf(value, b->frequency);
        s->sampleOffset = f < b->length ? f : b->length;
      }
      break;
    case AL_SAMPLE_OFFSET:
      if (!(value >= 0)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      if (ALbuffer* b = s->currentBuffer) {
        const uint32_t f = FramesOf(value, 1);
        s->sampleOffset = f < b->length ? f : b->length;
      }
      break;
    case AL_BYTE_OFFSET:
      if (!(value >= 0)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      break;
    case AL_DOPPLER_FACTOR:
      if (!InRange(value, 0, 1)) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->dopplerFactor = value;
      break;
    default: QXOpenAL_SetError(AL_INVALID_ENUM);
  }
}

void alSourcei(int name, int parameter, int value) {
  ContextLock l;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s) return;
  switch (parameter) {
    case AL_SOURCE_RELATIVE:
    case AL_LOOPING:
      if (value != 0 && value != 1) return QXOpenAL_SetError(AL_INVALID_VALUE);
      (parameter == AL_LOOPING ? s->looping : s->relative) = value != 0;
      break;
    case AL_BUFFER:
      if (s->state != AL_STOPPED && s->state != AL_INITIAL) return QXOpenAL_SetError(AL_INVALID_VALUE);
      s->currentBuffer = value ? QXOpenAL_FindBuffer(l.ctx, value) : nullptr;
      if (!s->currentBuffer) s->buffersProcessed = 0;
      s->sampleOffset = 0;
      break;
    case AL_DISTANCE_MODEL: s->distanceModel = value; break;
    case AL_SOURCE_NON_POSITIONAL: s->nonPositional = value != 0; break;
    default: QXOpenAL_SetError(AL_INVALID_ENUM);
  }
}

void alSource3f(int name, int parameter, float x, float y, float z) {
  ContextLock l;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s) return;
  float* v = parameter == AL_POSITION    ? s->position
             : parameter == AL_DIRECTION ? s->direction
             : parameter == AL_VELOCITY  ? s->velocity
                                         : nullptr;
  if (!v) return QXOpenAL_SetError(AL_INVALID_ENUM);
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

void alSourced(int name, int parameter, double seconds) {
  ContextLock l;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s) return;
  if (parameter != AL_SOURCE_LOOP_START && parameter != AL_SOURCE_LOOP_END) return QXOpenAL_SetError(AL_INVALID_ENUM);
  ALbuffer* b = s->currentBuffer;
  if (!b) return;
  const uint32_t f = FramesOf(seconds, b->frequency);
  if (parameter == AL_SOURCE_LOOP_START) {
    const uint32_t end = b->loopEnd ? b->loopEnd : b->length;
    const uint32_t limit = end < 2 ? 0 : end - 1;
    b->loopStart = f < limit ? f : limit;
  } else {
    uint32_t end = f ? f : b->length;
    if (end > b->length) end = b->length;
    if (end < b->loopStart + 1) end = b->loopStart + 1;
    b->loopEnd = end;
  }
}

void alGetSourcef(int name, int parameter, float* out) {
  ContextLock l;
  if (!l.ctx) return;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s) return QXOpenAL_SetError(AL_INVALID_NAME);
  if (!out) return QXOpenAL_SetError(AL_INVALID_VALUE);
  const bool live = (s->state == AL_PLAYING || s->state == AL_PAUSED) && s->currentBuffer;
  switch (parameter) {
    case AL_CONE_INNER_ANGLE: *out = s->coneInnerAngle; break;
    case AL_CONE_OUTER_ANGLE: *out = s->coneOuterAngle; break;
    case AL_PITCH: *out = s->pitch; break;
    case AL_GAIN: *out = s->mixedGain; break;
    case AL_MIN_GAIN: *out = s->minGain; break;
    case AL_MAX_GAIN: *out = s->maxGain; break;
    case AL_REFERENCE_DISTANCE: *out = s->referenceDistance; break;
    case AL_ROLLOFF_FACTOR: *out = s->rolloffFactor; break;
    case AL_CONE_OUTER_GAIN: *out = s->coneOuterGain; break;
    case AL_MAX_DISTANCE: *out = s->maxDistance; break;
    case AL_SEC_OFFSET:
      *out = live && s->currentBuffer->frequency > 0 ? (float)s->sampleOffset / (float)s->currentBuffer->frequency : 0;
      break;
    case AL_SAMPLE_OFFSET: *out = live ? (float)s->sampleOffset : 0; break;
    case AL_BYTE_OFFSET: *out = 0; break;
    case AL_DOPPLER_FACTOR: *out = s->dopplerFactor; break;
    default: QXOpenAL_SetError(AL_INVALID_ENUM);
  }
}

void alGetSourcei(int name, int parameter, int* out) {
  ContextLock l;
  if (!l.ctx) return;
  ALsource* s = QXOpenAL_FindSource(l.ctx, name);
  if (!s) return QXOpenAL_SetError(AL_INVALID_NAME);
  if (!out) return QXOpenAL_SetError(AL_INVALID_VALUE);
  const bool live = (s->state == AL_PLAYING || s->state == AL_PAUSED) && s->currentBuffer;
  switch (parameter) {
    case AL_CONE_INNER_ANGLE: *out = (int)s->coneInnerAngle; break;
    case AL_CONE_OUTER_ANGLE: *out = (int)s->coneOuterAngle; break;
    case AL_REFERENCE_DISTANCE: *out = (int)s->referenceDistance; break;
    case AL_ROLLOFF_FACTOR: *out = (int)s->rolloffFactor; break;
    case AL_MAX_DISTANCE: *out = s->maxDistance >= 2147483647.0f ? 2147483647 : (int)s->maxDistance; break;
    case AL_SEC_OFFSET:
      *out = live && s->currentBuffer->frequency > 0 ? (int)(s->sampleOffset / (uint32_t)s->currentBuffer->frequency) : 0;
      break;
    case AL_SAMPLE_OFFSET: *out = live ? (int)s->sampleOffset : 0; break;
    case AL_BYTE_OFFSET: *out = 0; break;
    case AL_DOPPLER_FACTOR: *out = (int)s->dopplerFactor; break;
    case AL_SOURCE_RELATIVE: *out = s->relative; break;
    case AL_LOOPING: *out = s->looping; break;
    case AL_BUFFER: *out = s->currentBuffer ? 1 : 0; break;
    case AL_SOURCE_STATE: *out = s->state; break;
    case AL_BUFFERS_QUEUED: *out = s->buffersQueued; break;
    case AL_BUFFERS_PROCESSED: *out = s->buffersProcessed; break;
    case AL_SOURCE_TYPE: *out = s->sourceType; break;
    case AL_DISTANCE_MODEL: *out = s->distanceModel; break;
    default: QXOpenAL_SetError(AL_INVALID_ENUM);
  }
}

void alSourceListenerMask(int name, int mask) {
  ContextLock l;
  if (ALsource* s = QXOpenAL_FindSource(l.ctx, name)) s->listenerMask = mask;
}

void alSourceBus(int name, AudioBus* bus) {
  ContextLock l;
  if (ALsource* s = QXOpenAL_FindSource(l.ctx, name)) s->bus = bus;
}

void QXOpenAL_ReplaceBus(AudioBus* from, AudioBus* to) {
  ContextLock l;
  if (!l.ctx || !from) return;
  for (ALsource* s = l.ctx->firstSource; s; s = s->next) {
    if (s->bus == from) s->bus = to;
  }
}

// --- buffers -----------------------------------------------------------------------------------

void alGenBuffers(int n, int* names) {
  ContextLock l;
  if (!l.ctx || !names) return;
  ALCcontext* ctx = l.ctx;
  for (int i = 0; i < n; ++i) {
    ALbuffer* b = new ALbuffer();
    b->name = ctx->nextBufferName++;
    b->prev = ctx->lastBuffer;
    if (ctx->lastBuffer) {
      ctx->lastBuffer->next = b;
    } else {
      ctx->firstBuffer = b;
    }
    ctx->lastBuffer = b;
    names[i] = b->name;
  }
}

void alDeleteBuffers(int n, const int* names) {
  ContextLock l;
  if (!l.ctx || !names) return;
  ALCcontext* ctx = l.ctx;
  for (ALbuffer* b = ctx->firstBuffer; b;) {
    ALbuffer* next = b->next;
    bool listed = false;
    for (int i = 0; i < n && !listed; ++i) listed = names[i] == b->name;
    if (listed && b->inUse == 0) {
      // Callers detach a buffer before deleting it; one that was missed must not leave
      // a source (and the mixer) reading freed memory.
      if (ALsource* owner = b->queueOwner) {
        if (owner->currentBuffer == b) owner->currentBuffer = nullptr;
        UnlinkFromQueue(b);
        --owner->buffersQueued;
        if (owner->buffersProcessed > owner->buffersQueued) owner->buffersProcessed = owner->buffersQueued;
      }
      for (ALsource* s = ctx->firstSource; s; s = s->next) {
        if (s->currentBuffer != b) continue;
        s->currentBuffer = nullptr;
        if (s->state == AL_PLAYING || s->state == AL_PAUSED) s->state = AL_STOPPED;
        s->sampleOffset = 0;
      }
      if (b->prev) {
        b->prev->next = b->next;
      } else {
        ctx->firstBuffer = b->next;
      }
      if (b->next) {
        b->next->prev = b->prev;
      } else {
        ctx->lastBuffer = b->prev;
      }
      FreeBuffer(b);
    }
    b = next;
  }
}

void alBufferData(int name, int format, const void* data, int size, int frequency) {
  ContextLock l;
  if (!l.ctx) return;
  ALbuffer* b = QXOpenAL_FindBuffer(l.ctx, name);
  if (!b || size <= 0 || b->inUse != 0) return QXOpenAL_SetError(AL_INVALID_VALUE);
  switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_STEREO_FLOAT32:
    case AL_FORMAT_MONO_DOUBLE:
    case AL_FORMAT_STEREO_DOUBLE: break;
    default: return QXOpenAL_SetError(AL_INVALID_ENUM);
  }
  const int frameSize = QXOpenAL_BytesPerSample(format) * QXOpenAL_ChannelCount(format);
  if (size % frameSize != 0) return QXOpenAL_SetError(AL_INVALID_VALUE);
  // Data the buffer owned is replaced: it goes with it.
  if ((b->flags & 1) && b->data != data) MemFree((void*)b->data);
  b->flags &= ~1;
  b->data = (const uint8_t*)data;
  b->size = size;
  b->format = format;
  b->frequency = frequency;
  b->frameSize = frameSize;
  b->length = (uint32_t)(size / frameSize);
  b->loopStart = 0;
  b->loopEnd = b->length;
}

void alGetBufferi(int name, int parameter, int* out) {
  ContextLock l;
  if (!l.ctx) return;
  ALbuffer* b = QXOpenAL_FindBuffer(l.ctx, name);
  if (!b) return QXOpenAL_SetError(AL_INVALID_NAME);
  if (!out) return QXOpenAL_SetError(AL_INVALID_VALUE);
  switch (parameter) {
    case AL_FREQUENCY: *out = b->frequency; break;
    case AL_BITS: *out = QXOpenAL_BytesPerSample(b->format) * 8; break;
    case AL_CHANNELS: *out = QXOpenAL_ChannelCount(b->format); break;
    case AL_SIZE: *out = b->size; break;
    default: QXOpenAL_SetError(AL_INVALID_ENUM);
  }
}

bool alIsBuffer(int name) {
  ContextLock l;
  return QXOpenAL_FindBuffer(l.ctx, name) != nullptr;
}

void alBufferName(int name, const char* fileName) {
  ContextLock l;
  ALbuffer* b = QXOpenAL_FindBuffer(l.ctx, name);
  if (!b) return;
  MemFree(b->fileName);
  b->fileName = fileName ? MemoryManager_StrDup(fileName) : nullptr;
}

void alBufferOwnData(int name) {
  ContextLock l;
  if (ALbuffer* b = QXOpenAL_FindBuffer(l.ctx, name)) b->flags |= 1;
}

int QXOpenAL_CreateBufferFromPCM(const void* data, int size, int channels, int bits, float frequency) {
  int name = 0;
  alGenBuffers(1, &name);
  if (alGetError() != AL_NO_ERROR || name == 0) return 0;
  int format = 0;
  if (channels == 1 && bits == 8) format = AL_FORMAT_MONO8;
  if (channels == 1 && bits == 16) format = AL_FORMAT_MONO16;
  if (channels == 2 && bits == 8) format = AL_FORMAT_STEREO8;
  if (channels == 2 && bits == 16) format = AL_FORMAT_STEREO16;
  // A name that cannot carry the data is not handed out; nor one whose rate (read from a
  // file) is no whole number of samples a second that the buffer can hold.
  if (format == 0 || !(frequency >= 1.0f && frequency < 2147483648.0f)) {
    alDeleteBuffers(1, &name);
    return 0;
  }
  alBufferData(name, format, data, size, (int)frequency);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &name);
    return 0;
  }
  return name;
}

int QXOpenAL_CreateBufferFromWAV(const void* image, int size) {
  const uint8_t* p = (const uint8_t*)image;
  if (!p || size < 12) return 0;
  auto u32 = [&](int at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
  };
  auto u16 = [&](int at) {
    uint16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
  };
  if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return 0;
  int64_t pos = 12;
  bool haveFormat = false;
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  while (pos + 8 <= size) {
    const uint32_t chunkSize = u32((int)pos + 4);
    const int64_t body = pos + 8;
    if ((int64_t)chunkSize > size - body) return 0;
    if (std::memcmp(p + pos, "fmt ", 4) == 0) {
      if (chunkSize < 16) return 0;
      if (u16((int)body) != 1) return 0;
      channels = u16((int)body + 2);
      rate = u32((int)body + 4);
      bits = u16((int)body + 14);
      haveFormat = true;
    } else if (std::memcmp(p + pos, "data", 4) == 0) {
      if (!haveFormat) return 0;
      return QXOpenAL_CreateBufferFromPCM(p + body, (int)chunkSize, channels, bits, (float)rate);
    }
    pos = body + chunkSize + (chunkSize & 1);
  }
  return 0;
}
