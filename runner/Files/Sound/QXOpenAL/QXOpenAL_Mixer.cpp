// The mixer: spatial gains, resampling with linear interpolation, gain ramps into the
// bus buffers, and the advance of every playing source after each block.
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Platform/Timing.h"

EndOfPlaybackManager* g_pEndOfPlaybackManager = nullptr;

namespace {
constexpr float kPi = 3.1415927f;

struct Speaker {
  int slot;
  float degrees;
};

// The speakers that take part in panning, in ascending angle order.
int PanningSpeakers(int channels, const Speaker** out) {
  static const Speaker stereo[] = {{SPEAKER_FRONT_LEFT, -90}, {SPEAKER_FRONT_RIGHT, 90}};
  static const Speaker quad[] = {
      {SPEAKER_BACK_LEFT, -135}, {SPEAKER_FRONT_LEFT, -45}, {SPEAKER_FRONT_RIGHT, 45}, {SPEAKER_BACK_RIGHT, 135}};
  static const Speaker c51[] = {{SPEAKER_BACK_LEFT, -110},
                                {SPEAKER_FRONT_LEFT, -30},
                                {SPEAKER_FRONT_CENTER, 0},
                                {SPEAKER_FRONT_RIGHT, 30},
                                {SPEAKER_BACK_RIGHT, 110}};
  static const Speaker c61[] = {{SPEAKER_SIDE_LEFT, -90},  {SPEAKER_FRONT_LEFT, -30}, {SPEAKER_FRONT_CENTER, 0},
                                {SPEAKER_FRONT_RIGHT, 30}, {SPEAKER_SIDE_RIGHT, 90},  {SPEAKER_BACK_CENTER, 180}};
  static const Speaker c71[] = {{SPEAKER_BACK_LEFT, -150},  {SPEAKER_SIDE_LEFT, -90}, {SPEAKER_FRONT_LEFT, -30},
                                {SPEAKER_FRONT_CENTER, 0},  {SPEAKER_FRONT_RIGHT, 30}, {SPEAKER_SIDE_RIGHT, 90},
                                {SPEAKER_BACK_RIGHT, 150}};
  switch (channels) {
    case 2: *out = stereo; return 2;
    case 4: *out = quad; return 4;
    case 6: *out = c51; return 5;
    case 7: *out = c61; return 6;
    case 8: *out = c71; return 7;
    default: *out = nullptr; return 0;
  }
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalize(float* v) {
  const float len = std::sqrt(Dot(v, v));
  if (len > 0) {
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
  }
}

void Cross(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float DistanceGain(int model, float d, float ref, float max, float rolloff) {
  auto clamp = [&](float& dd, float& a) {
    if (max < ref) {
      a = 1;
      return;
    }
    dd = dd < ref ? ref : dd;
    dd = dd > max ? max : dd;
  };
  float a = 1;
  switch (model) {
    case AL_INVERSE_DISTANCE_CLAMPED: clamp(d, a); [[fallthrough]];
    case AL_INVERSE_DISTANCE:
      if (ref > 0) {
        const float q = (d - ref) * rolloff + ref;
        if (q > 0) a = ref / q;
      }
      break;
    case AL_LINEAR_DISTANCE_CLAMPED: clamp(d, a); [[fallthrough]];
    case AL_LINEAR_DISTANCE:
      if (max != ref) a = 1 - ((d < max ? d : max) - ref) * rolloff / (max - ref);
      break;
    case AL_EXPONENT_DISTANCE_CLAMPED: clamp(d, a); [[fallthrough]];
    case AL_EXPONENT_DISTANCE:
      if (d > 0 && ref > 0) a = std::pow(d / ref, -rolloff);
      break;
    case AL_INVERSE_DISTANCE_SCALED:
      if (ref < max) {
        clamp(d, a);
        const float q = (d - ref) * rolloff + ref;
        if (ref > 0 && q > 0) a = std::pow((max - d) / (max - ref), d / max) * ref / q;
      }
      break;
    case AL_EXPONENT_DISTANCE_SCALED:
      if (ref < max) {
        clamp(d, a);
        if (ref > 0) a = std::pow((max - d) / (max - ref), d / max) * std::pow(d / ref, -rolloff);
      }
      break;
    default: break;
  }
  return a;
}

// --- resampling --------------------------------------------------------------------------------

// Where a source reads: a buffer and a frame in it.
struct Place {
  const ALbuffer* buf;
  uint32_t frame;
};

struct LoopRange {
  uint32_t start;
  uint32_t end;
  bool on;
};

LoopRange LoopOf(const ALbuffer* b, bool looping) {
  uint32_t end = b->loopEnd < b->length ? b->loopEnd : b->length;
  return LoopRange{b->loopStart, end, looping && b->loopStart < end};
}

// The buffer after b in its source's queue, when it can be read with b's mixing function.
const ALbuffer* NextQueued(const ALsource* s, const ALbuffer* b) {
  if (b->queueOwner != s) return nullptr;
  for (const ALbuffer* n = b->queueNext; n; n = n->queueNext) {
    if (n->format != b->format) return nullptr;
    if (n->length > 0 && n->data) return n;
  }
  return nullptr;
}

// Moves a frame that lies past its buffer into the following queued buffers; false when
// the data ends first.
bool Settle(const ALsource* s, const ALbuffer*& b, uint64_t& frame) {
  while (frame >= b->length) {
    const ALbuffer* n = NextQueued(s, b);
    if (!n) return false;
    frame -= b->length;
    b = n;
  }
  return true;
}

Place NextOf(const ALsource* s, const ALbuffer* b, uint32_t cur) {
  const LoopRange loop = LoopOf(b, s->looping);
  if (loop.on && cur < loop.end && cur + 1 >= loop.end) return Place{b, loop.start};
  if ((uint64_t)cur + 1 >= b->length) {
    const ALbuffer* n = NextQueued(s, b);
    return n ? Place{n, 0} : Place{b, cur};
  }
  return Place{b, cur + 1};
}

float Sample8(const uint8_t* p) { return ((int)*p - 128) * 0.0078125f; }
float Sample16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v * (1.0f / 32768.0f);
}
float SampleFloat(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// One mixing function: n output frames of the source into out (stride floats a frame);
// the number produced before the data ended.
template <float (*Read)(const uint8_t*), int CH, int BYTES>
int MixFrames(const ALsource* s, int64_t step, int n, float* out, int stride) {
  const ALbuffer* b = s->currentBuffer;
  uint64_t cur = s->sampleOffset;
  int64_t frac = s->fraction;
  if (!Settle(s, b, cur)) return 0;
  Place next = NextOf(s, b, (uint32_t)cur);
  for (int i = 0; i < n; ++i) {
    const float f = (float)frac / 16384.0f;
    const uint8_t* a = b->data + (size_t)cur * (size_t)b->frameSize;
    const uint8_t* z = next.buf->data + (size_t)next.frame * (size_t)next.buf->frameSize;
    for (int j = 0; j < CH; ++j) {
      out[i * stride + j] = (1.0f - f) * Read(a + j * BYTES) + f * Read(z + j * BYTES);
    }
    frac += step;
    const uint64_t before = cur;
    cur += (uint64_t)(frac >> 14);
    frac &= 0x3FFF;
    const LoopRange loop = LoopOf(b, s->looping);
    if (loop.on && before < loop.end && cur >= loop.end) {
      cur = loop.start + (cur - loop.end) % (loop.end - loop.start);
    } else if (!Settle(s, b, cur)) {
      return i;
    }
    next = NextOf(s, b, (uint32_t)cur);
  }
  return n;
}

typedef int (*MixFunction)(const ALsource*, int64_t, int, float*, int);

MixFunction MixFunctionFor(int channels, int bytes) {
  if (channels == 1 && bytes == 1) return MixFrames<Sample8, 1, 1>;         // Mix_Mono8
  if (channels == 1 && bytes == 2) return MixFrames<Sample16, 1, 2>;        // Mix_Mono16
  if (channels == 1 && bytes == 4) return MixFrames<SampleFloat, 1, 4>;     // Mix_MonoFloat
  if (channels == 2 && bytes == 1) return MixFrames<Sample8, 2, 1>;         // Mix_Stereo8
  if (channels == 2 && bytes == 2) return MixFrames<Sample16, 2, 2>;        // Mix_Stereo16
  if (channels == 2 && bytes == 4) return MixFrames<SampleFloat, 2, 4>;     // Mix_StereoFloat
  return nullptr;
}

// The source's position step per output frame, in 1/16384 frames.
int64_t StepOf(const ALsource* s, const ALCdevice_struct* device) {
  const ALbuffer* b = s->currentBuffer;
  if (!b || device->frequency <= 0) return 0;
  const double step = (double)s->mixPitchFactor * s->pitch * b->frequency / device->frequency * 16384.0;
  if (!(step > 0)) return 0;
  return step > 1073741824.0 ? 1073741824 : (int64_t)step;
}

// Adds the resampled source into the destination with its gains going from the
// current parameters to the target ones over the n frames.
void ApplyGains(const ALCdevice_struct* device, int sourceChannels, const float* scratch, int stride, int produced,
                int n, const ALmixParams& current, const ALmixParams& target, bool firstMix, float* dest,
                int firstFrame) {
  const int outCh = device->outputChannels;
  const int frames = produced < n ? produced : n;
  for (int k = 0; k < outCh; ++k) {
    for (int j = 0; j < sourceChannels; ++j) {
      const float w = Mix_StereoRoute(sourceChannels, outCh, device, j, k);
      const float end = w * target.gains[k];
      float start = firstMix ? end : w * current.gains[k];
      float step = n > 0 ? (end - start) / (float)n : 0;
      if (std::fabs(step) <= 1.1920929e-7f) {
        step = 0;
        start = end;
        if (end <= 0.001f) continue;
      }
      float* d = dest + (size_t)firstFrame * outCh + k;
      for (int i = 0; i < frames; ++i) d[(size_t)i * outCh] += (start + step * (float)i) * scratch[i * stride + j];
    }
  }
}
}  // namespace

// --- panning -----------------------------------------------------------------------------------

void ALCdevice_SetupPanning(ALCdevice_struct* device) {
  const int channels = QXOpenAL_ChannelCount(device->format);
  device->outputChannels = channels;
  if (channels == 1) {
    device->channelOrder[0] = SPEAKER_FRONT_CENTER;
  } else if (channels == 2) {
    device->channelOrder[0] = SPEAKER_FRONT_LEFT;
    device->channelOrder[1] = SPEAKER_FRONT_RIGHT;
  }
  const Speaker* sp = nullptr;
  const int count = PanningSpeakers(channels, &sp);
  float angle[8];
  for (int i = 0; i < count; ++i) angle[i] = sp[i].degrees * kPi / 180.0f;
  for (int p = 0; p < 512; ++p) {
    float* g = device->panning[p];
    for (int i = 0; i < 9; ++i) g[i] = 0;
    if (count == 0) {
      g[SPEAKER_FRONT_CENTER] = 1;
      continue;
    }
    float theta;
    if (p < 128) {
      theta = std::atan((float)p / (float)(128 - p));
    } else if (p < 256) {
      theta = kPi / 2 + std::atan((float)(p - 128) / (float)(256 - p));
    } else if (p < 384) {
      theta = std::atan((float)(p - 256) / (float)(384 - p)) - kPi;
    } else {
      theta = std::atan((float)(p - 384) / (float)(512 - p)) - kPi / 2;
    }
    bool placed = false;
    for (int s = 0; s + 1 < count && !placed; ++s) {
      if (angle[s] <= theta && theta < angle[s + 1]) {
        const float alpha = (kPi / 2) * (theta - angle[s]) / (angle[s + 1] - angle[s]);
        g[sp[s].slot] = std::cos(alpha);
        g[sp[s + 1].slot] = std::sin(alpha);
        placed = true;
      }
    }
    if (!placed) {
      if (theta < angle[0]) theta += 2 * kPi;
      const float alpha = (kPi / 2) * (theta - angle[count - 1]) / (2 * kPi + angle[0] - angle[count - 1]);
      g[sp[count - 1].slot] = std::cos(alpha);
      g[sp[0].slot] = std::sin(alpha);
    }
  }
  device->SetChannelOrder();
}

int QXOpenAL_PanTableIndex(float re, float im) {
  const float s = std::fabs(re) + std::fabs(im);
  const int e = s > 0 ? (int)(std::fabs(im) * 128.0f / s + 0.5f) : 0;
  int p = re < 0 ? 256 - e : e;
  p = im < 0 ? 512 - p : p;
  return ((p % 512) + 512) % 512;
}

float Mix_StereoRoute(int sourceChannels, int outputChannels, const ALCdevice_struct* device, int j, int k) {
  if (sourceChannels == 1) return 1;
  const int s = device->channelOrder[k];
  const bool left = s == SPEAKER_FRONT_LEFT || s == SPEAKER_BACK_LEFT;
  const bool right = s == SPEAKER_FRONT_RIGHT || s == SPEAKER_BACK_RIGHT;
  const bool own = j == 0 ? left : right;
  switch (outputChannels) {
    case 1: return 0.707f;
    case 2: return (j == 0 && s == SPEAKER_FRONT_LEFT) || (j == 1 && s == SPEAKER_FRONT_RIGHT) ? 1.0f : 0.0f;
    case 4: return own ? 1.0f : 0.0f;
    case 6: return own ? 1.0f : s == SPEAKER_FRONT_CENTER ? 0.707f : 0.0f;
    case 7: return own ? 1.0f : (s == SPEAKER_FRONT_CENTER || s == SPEAKER_BACK_CENTER) ? 0.707f : 0.0f;
    case 8:
      if (own) return 1.0f;
      if (s == SPEAKER_FRONT_CENTER) return 0.707f;
      if ((j == 0 && s == SPEAKER_SIDE_LEFT) || (j == 1 && s == SPEAKER_SIDE_RIGHT)) return 0.5f;
      return 0.0f;
    default: return 0.0f;
  }
}

// --- spatial gains -----------------------------------------------------------------------------

void QXOpenAL_SpatialiseSource(const ALsource* src, const ALCcontext* ctx, const ALCdevice_struct* device, float gain,
                               ALmixParams* out) {
  const float D = src->dopplerFactor * ctx->dopplerFactor;
  float pos[3], vel[3], dir[3], lvel[3] = {0, 0, 0};
  if (src->relative) {
    std::memcpy(pos, src->position, sizeof pos);
    std::memcpy(vel, src->velocity, sizeof vel);
    std::memcpy(dir, src->direction, sizeof dir);
  } else {
    float at[3], up[3], right[3], back[3], r[3];
    std::memcpy(at, ctx->listenerAt, sizeof at);
    std::memcpy(up, ctx->listenerUp, sizeof up);
    Normalize(at);
    Normalize(up);
    Cross(at, up, right);
    Normalize(right);
    for (int i = 0; i < 3; ++i) {
      back[i] = -at[i];
      r[i] = src->position[i] - ctx->listenerPosition[i];
    }
    pos[0] = Dot(r, right), pos[1] = Dot(r, up), pos[2] = Dot(r, back);
    vel[0] = Dot(src->velocity, right), vel[1] = Dot(src->velocity, up), vel[2] = Dot(src->velocity, back);
    dir[0] = Dot(src->direction, right), dir[1] = Dot(src->direction, up), dir[2] = Dot(src->direction, back);
    lvel[0] = Dot(ctx->listenerVelocity, right), lvel[1] = Dot(ctx->listenerVelocity, up);
    lvel[2] = Dot(ctx->listenerVelocity, back);
  }
  const float d = std::sqrt(Dot(pos, pos));
  float toward[3] = {-pos[0], -pos[1], -pos[2]};
  Normalize(toward);
  Normalize(dir);

  const float A = DistanceGain(src->distanceModel, d, src->referenceDistance, src->maxDistance, src->rolloffFactor);

  float cosine = Dot(toward, dir);
  cosine = cosine > 1 ? 1 : cosine < -1 ? -1 : cosine;
  const float angle = std::acos(cosine) * 180.0f / kPi;
  float C = 1;
  if (angle > src->coneInnerAngle) {
    if (angle < src->coneOuterAngle) {
      C = (angle - src->coneInnerAngle) / (src->coneOuterAngle - src->coneInnerAngle) * (src->coneOuterGain - 1) + 1;
    } else {
      C = src->coneOuterGain;
    }
  }

  float G = C * A * gain;
  if (G > src->maxGain) G = src->maxGain;
  if (G < src->minGain) G = src->minGain;
  G *= ctx->listenerGain;

  const int outCh = device->outputChannels;
  if (src->nonPositional) {
    for (int i = 0; i < 9; ++i) out->gains[i] = i < outCh ? G : 0;
    out->pitch = 1;
    return;
  }

  float pitch = 1;
  if (D != 0) {
    const float S = ctx->speedOfSound * ctx->dopplerVelocity;
    const float limit = S / D;
    float vs = Dot(toward, vel), vl = Dot(toward, lvel);
    if (vs >= limit) vs = limit - 1;
    if (vs <= -limit) vs = 1 - limit;
    if (vl >= limit) vl = limit - 1;
    if (vl <= -limit) vl = 1 - limit;
    pitch = (S - vl * D) / (S - vs * D);
  }
  out->pitch = pitch;

  const float m = d > src->referenceDistance ? d : src->referenceDistance;
  float x = 0, z = 0;
  if (m > 0) {
    x = pos[0] / m;
    z = pos[2] / m;
  }
  float h = std::sqrt(x * x + z * z);
  if (h > 1) h = 1;
  const int p = QXOpenAL_PanTableIndex(-z, x);
  const float spread = (1 - h) / std::sqrt((float)outCh);
  for (int i = 0; i < 9; ++i) {
    if (i >= outCh) {
      out->gains[i] = 0;
      continue;
    }
    const int slot = device->channelOrder[i];
    out->gains[i] = slot == SPEAKER_LOW_FREQUENCY ? G : (h * device->panning[p][slot] + spread) * G;
  }
}

// --- one block ---------------------------------------------------------------------------------

void ALCdevice_Mix(ALCdevice_struct* device, void* out, int frames) {
  ALCcontext* ctx = g_QXOpenAL.current.load();
  AudioBusManager* buses = g_pAudioBusManager;
  if (!ctx || !buses || frames <= 0) return;
  AudioBus_Lock();
  Mutex_Lock(&ctx->lock);
  // The collector may free the main bus before the manager goes (the runner's reset):
  // asked again under the lock.
  if (!buses->MainBus()) {
    Mutex_Unlock(&ctx->lock);
    AudioBus_Unlock();
    return;
  }
  const int outCh = device->outputChannels;

  static thread_local std::vector<ALsource*> playing;
  playing.clear();
  int widest = 1;
  for (ALsource* s = ctx->firstSource; s; s = s->next) {
    if (s->state != AL_PLAYING || !s->currentBuffer || !(s->listenerMask & device->listenerMask)) continue;
    playing.push_back(s);
    const int ch = QXOpenAL_ChannelCount(s->currentBuffer->format);
    if (ch > widest) widest = ch;
  }
  buses->Prepare(widest, outCh, frames);
  const int stride = buses->buffer.columns;
  const bool blockTimeSet = g_QXOpenAL.previousBlockSet.load();
  const int64_t blockTime = g_QXOpenAL.previousBlockTime.load();

  for (ALsource* s : playing) {
    if (!s->bus) s->bus = buses->MainBus();
    AudioBuffer& dest = s->bus->buffer;
    const ALbuffer* b = s->currentBuffer;
    int first = 0, n = frames;
    s->startDelay = 0;
    if (s->sampleOffset == 0 && blockTimeSet) {
      const int64_t delay = (s->playTime - blockTime) * b->frequency / 1000000;
      if (delay > 0 && delay < frames) {
        first = (int)delay;
        n = frames - first;
        s->startDelay = n;
      }
    }
    const bool firstMix = s->firstMix;
    if (firstMix) {
      s->mixedGain = s->gain;
      QXOpenAL_SpatialiseSource(s, ctx, device, s->gain, &s->current);
      s->firstMix = false;
    }
    ALmixParams target;
    QXOpenAL_SpatialiseSource(s, ctx, device, s->gain, &target);
    s->mixPitchFactor = target.pitch;

    const int channels = QXOpenAL_ChannelCount(b->format);
    const int bytes = QXOpenAL_BytesPerSample(b->format);
    MixFunction mix = MixFunctionFor(channels, bytes);
    if (!mix || !b->data) {
      Console_DebugPrintf("no mixing function for %d source channels %d source bytes\n", channels, bytes);
    } else if (dest.columns == outCh && dest.rows >= frames) {
      const int produced = mix(s, StepOf(s, device), n, buses->buffer.samples, stride);
      ApplyGains(device, channels, buses->buffer.samples, stride, produced, n, s->current, target, firstMix,
                 dest.samples, first);
    }
    s->current = target;
    s->mixedGain = s->gain;
  }

  buses->Mix(outCh, frames);
  const float* mixed = buses->buffer.samples;
  const int total = outCh * frames;
  const int bytes = QXOpenAL_BytesPerSample(device->format);
  if (bytes == 2) {
    int16_t* o = (int16_t*)out;
    for (int i = 0; i < total; ++i) {
      float v = mixed[i] * 32768.0f;
      if (!(v > -32768.0f)) v = -32768.0f;
      if (v > 32767.0f) v = 32767.0f;
      o[i] = (int16_t)v;
    }
  } else if (bytes == 4) {
    std::memcpy(out, mixed, sizeof(float) * (size_t)total);
  } else if (bytes == 1) {
    // Unsigned 8-bit output: the 16-bit conversion's scale, centred on 128.
    uint8_t* o = (uint8_t*)out;
    for (int i = 0; i < total; ++i) {
      float v = mixed[i] * 128.0f + 128.0f;
      if (!(v > 0)) v = 0;
      if (v > 255) v = 255;
      o[i] = (uint8_t)v;
    }
  }
  g_QXOpenAL.previousBlockTime.store(Timing_Time());
  g_QXOpenAL.previousBlockSet.store(true);
  AudioBus_Unlock();
  Mutex_Unlock(&ctx->lock);
}

void ALCdevice_PostMix(ALCdevice_struct* device, int frames) {
  ALCcontext* ctx = g_QXOpenAL.current.load();
  if (!ctx) return;
  static thread_local std::vector<int> ended;
  ended.clear();
  Mutex_Lock(&ctx->lock);
  for (ALsource* s = ctx->firstSource; s; s = s->next) {
    if (s->state != AL_PLAYING || !s->currentBuffer) continue;
    const int n = s->startDelay > 0 ? s->startDelay : frames;
    const int64_t t = (int64_t)n * StepOf(s, device) + s->fraction;
    uint64_t offset = (uint64_t)s->sampleOffset + (uint64_t)(t >> 14);
    s->fraction = (uint32_t)(t & 0x3FFF);
    const uint64_t before = s->sampleOffset;
    for (;;) {
      ALbuffer* b = s->currentBuffer;
      const LoopRange loop = LoopOf(b, s->looping);
      if (loop.on && before < loop.end && offset >= loop.end) {
        offset = (offset - loop.end) % (loop.end - loop.start) + loop.start;
        break;
      }
      if (offset < b->length) break;
      ALbuffer* next = b->queueOwner == s ? b->queueNext : nullptr;
      if (next) {
        offset -= b->length;
        s->currentBuffer = next;
        ++s->buffersProcessed;
        continue;
      }
      s->state = AL_STOPPED;
      // A queue that ran out has played every buffer in it.
      if (b->queueOwner == s) s->buffersProcessed = s->buffersQueued;
      offset = 0;
      s->fraction = 0;
      ended.push_back(s->name);
      break;
    }
    s->sampleOffset = (uint32_t)offset;
  }
  Mutex_Unlock(&ctx->lock);
  if (!ended.empty() && g_pEndOfPlaybackManager) g_pEndOfPlaybackManager->SourcesEnded(ended.data(), (int)ended.size());
}
