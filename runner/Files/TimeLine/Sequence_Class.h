#pragma once
// The sequence object family: every object of a sequence that scripts can hold
// (sequence, track, keyframe store, keyframe, track key, sequence instance) is a
// collected object derived from CSequenceBaseClass. The family never deletes its own
// members: the collector frees what nothing reaches; a destructor frees only the
// object's own plain storage.
//
// Cached data (parameter-track samples, curve samples) is rebuilt lazily through the
// change stamps: one process-wide counter advances at every construction and every
// MarkChanged; a consumer keeps the stamp it last saw and asks EnsureFresh whether the
// object changed after it.
//
// Game thread only; the collector calls Mark, Free and ClearWeakRefs.
#include <cstdint>

#include "Files/Code/QXObjectBase.h"
#include "Platform/HashMap.h"

class CAnimCurve;
class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class CTrackKeyBase;
class Keyframe;
class IKeyframeStore;
class CRoom;

// --- the base ----------------------------------------------------------------------------------

class CSequenceBaseClass : public QXObjectBase {
 public:
  CSequenceBaseClass();

  // Recomputes cached data; called only through EnsureFresh.
  virtual void Refresh() {}
  // Brings cached data up to date (at most once per change anywhere) and answers
  // whether the object changed after the stamp.
  virtual bool EnsureFresh(int32_t stamp);
  // After a change of the object's own data; answers the new counter value.
  virtual int32_t MarkChanged();

  // Family objects are never pooled: the collector's release deletes them.
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;

  int32_t m_changeStamp = 0;
  int32_t m_refreshStamp = 0;
};

// --- keys --------------------------------------------------------------------------------------

// The key classes; the class a store holds is fixed by its owner.
enum SequenceKeyType : int32_t {
  SEQKEY_GRAPHIC,
  SEQKEY_INSTANCE,
  SEQKEY_PARTICLE,
  SEQKEY_SEQUENCE,
  SEQKEY_AUDIO,
  SEQKEY_TEXT,
  SEQKEY_SPRITEFRAMES,
  SEQKEY_BOOL,
  SEQKEY_STRING,
  SEQKEY_REAL,
  SEQKEY_COLOUR,
  SEQKEY_MESSAGE,
  SEQKEY_MOMENT,
  SEQKEY_TYPE_COUNT,
};

class CTrackKeyBase : public CSequenceBaseClass {
 public:
  explicit CTrackKeyBase(SequenceKeyType type);
  ~CTrackKeyBase() override;
  bool Mark(uint32_t* bitset, int bitsetSize) override;

  SequenceKeyType m_keyType;
  int32_t m_channel = -1;
};

// Graphic, instance, particle, sequence and sprite-frames keys: one number each
// (spriteIndex, objectIndex, particleSystemIndex, the sequence index, imageIndex).
class CIndexTrackKey : public CTrackKeyBase {
 public:
  explicit CIndexTrackKey(SequenceKeyType type);
  int32_t m_index;
};
typedef CIndexTrackKey CGraphicTrackKey;
typedef CIndexTrackKey CInstanceTrackKey;
typedef CIndexTrackKey CParticleTrackKey;
typedef CIndexTrackKey CSequenceTrackKey;
typedef CIndexTrackKey CSpriteFramesTrackKey;

class CBoolTrackKey : public CTrackKeyBase {
 public:
  CBoolTrackKey() : CTrackKeyBase(SEQKEY_BOOL) {}
  bool m_value = false;
};

class CStringTrackKey : public CTrackKeyBase {
 public:
  CStringTrackKey() : CTrackKeyBase(SEQKEY_STRING) {}
  ~CStringTrackKey() override;
  char* m_value = nullptr;  // owned
};

class CAudioTrackKey : public CTrackKeyBase {
 public:
  CAudioTrackKey() : CTrackKeyBase(SEQKEY_AUDIO) {}
  int32_t m_soundIndex = -1;
  int32_t m_emitterIndex = -1;
  int32_t m_playbackMode = 0;
};

// Real and colour keys follow an anim curve: their embedded one when the flag is set
// (a curve outside the curve table that only the key holds), else the curve table's
// entry at the curve index, when that is not -1.
class CCurveTrackKey : public CTrackKeyBase {
 public:
  explicit CCurveTrackKey(SequenceKeyType type) : CTrackKeyBase(type) {}
  // The curve the key follows, or null.
  CAnimCurve* Curve() const;
  int32_t m_curveEmbedded = 0;
  int32_t m_curveIndex = -1;
  CAnimCurve* m_pEmbeddedCurve = nullptr;
};

class CRealTrackKey : public CCurveTrackKey {
 public:
  CRealTrackKey() : CCurveTrackKey(SEQKEY_REAL) {}
  float m_value = 0;
};

class CColorTrackKey : public CCurveTrackKey {
 public:
  CColorTrackKey() : CCurveTrackKey(SEQKEY_COLOUR) {}
  int32_t m_colour = -1;  // red bits 0-7, green 8-15, blue 16-23, alpha 24-31
};

class CTextTrackKey : public CTrackKeyBase {
 public:
  CTextTrackKey() : CTrackKeyBase(SEQKEY_TEXT) {}
  ~CTextTrackKey() override;
  char* m_text = nullptr;  // owned
  bool m_wrap = false;
  int32_t m_alignment = 0;  // horizontal in bits 0-7, vertical above
  int32_t m_fontIndex = -1;
};

class CMessageEventKey : public CTrackKeyBase {
 public:
  CMessageEventKey() : CTrackKeyBase(SEQKEY_MESSAGE) {}
  ~CMessageEventKey() override;
  int32_t m_eventCount = 0;
  char** m_events = nullptr;  // owned, entries may be null
};

// A moment: the script function named here becomes the key's "event" member when
// the game is prepared; the name goes then.
class CMomentEventKey : public CTrackKeyBase {
 public:
  CMomentEventKey();
  ~CMomentEventKey() override;
  char* m_eventName = nullptr;  // owned
};

// A new key of the type (the right class for it).
CTrackKeyBase* TrackKey_Create(SequenceKeyType type);

// --- keyframes and stores ----------------------------------------------------------------------

uint32_t SequenceHash_Int(int32_t key);
using KeyChannelMap = CHashMap<int32_t, CTrackKeyBase*, SequenceHash_Int>;

class Keyframe : public CSequenceBaseClass {
 public:
  Keyframe(SequenceKeyType type, float frame, float length, bool stretch, bool disabled, KeyChannelMap* channels);
  ~Keyframe() override;
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Refresh() override;

  SequenceKeyType m_keyType;
  float m_frame;
  float m_length;
  bool m_stretch;
  bool m_disabled;
  KeyChannelMap* m_channels;  // owned; the keys are collected objects
};

// The key of the first live entry of the channel map in map order, or null.
CTrackKeyBase* Keyframe_GetFirstChannelData(Keyframe* keyframe);

class IKeyframeStore : public CSequenceBaseClass {
 public:
  explicit IKeyframeStore(SequenceKeyType type);
  virtual int32_t GetKeyframeCount() const = 0;
  // The keyframes a play head passes between two positions, in up to two ranges
  // (firsts[0]..lasts[0], firsts[1]..lasts[1], -1 when unused).
  virtual bool GetKeyframesPassed(int32_t mode, float stepReciprocal, float length, float from, float to,
                                  float direction, int32_t firsts[2], int32_t lasts[2], bool atBoundary,
                                  bool wrapped) = 0;
  SequenceKeyType m_keyType;
};

class CKeyFrameStore : public IKeyframeStore {
 public:
  explicit CKeyFrameStore(SequenceKeyType type);
  ~CKeyFrameStore() override;
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Refresh() override;
  int32_t GetKeyframeCount() const override { return m_count; }
  bool GetKeyframesPassed(int32_t mode, float stepReciprocal, float length, float from, float to, float direction,
                          int32_t firsts[2], int32_t lasts[2], bool atBoundary, bool wrapped) override;

  // Inserts in time order; false (and nothing changed, the map freed) for a time the
  // store already holds. The store takes the channel map.
  bool AddKeyframe(float time, float length, bool stretch, bool disabled, KeyChannelMap* channels);
  bool FindKeyframeRange(float a, float b, int32_t* first, int32_t* last, float direction, bool atBoundary,
                         float boundary);
  Keyframe* At(int32_t i) const { return i >= 0 && i < m_count ? m_keyframes[i] : nullptr; }
  // The keyframe whose span holds the time (end: the sequence length, which a
  // stretched last keyframe reaches), -1 for none.
  int32_t FindKeyframeAt(float time, float end) const;
  // The span drawing and the graphic step use; 0 for an index outside the store.
  float GetKeyframeSpan(int32_t index, float end) const;

  Keyframe** m_keyframes = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};

// --- tracks ----------------------------------------------------------------------------------

enum SequenceTrackType : int32_t {
  SEQTRACK_NONE = 0,
  SEQTRACK_GRAPHIC = 1,
  SEQTRACK_AUDIO = 2,
  SEQTRACK_REAL = 3,
  SEQTRACK_COLOUR = 4,
  SEQTRACK_BOOL = 5,
  SEQTRACK_STRING = 6,
  SEQTRACK_SEQUENCE = 7,
  SEQTRACK_CLIPMASK = 8,
  SEQTRACK_CLIPMASK_MASK = 9,
  SEQTRACK_CLIPMASK_SUBJECT = 10,
  SEQTRACK_GROUP = 11,
  SEQTRACK_SPRITEFRAMES = 13,
  SEQTRACK_INSTANCE = 14,
  SEQTRACK_TEXT = 17,
  SEQTRACK_PARTICLE = 18,
};

enum TrackTagKind : int32_t { TRACKTAG_LINK = 0, TRACKTAG_INVISIBLE = 1, TRACKTAG_DISABLE = 2, TRACKTAG_KINDS = 3 };

struct TrackTag {
  explicit TrackTag(int32_t k) : kind(k) {}
  virtual ~TrackTag() {}
  int32_t kind;
};
struct TagLink : TrackTag {
  explicit TagLink(int32_t id) : TrackTag(TRACKTAG_LINK), linkedTrackId(id) {}
  ~TagLink() override { cachedTrack = nullptr; }
  int32_t linkedTrackId;
  CSequenceBaseTrack* cachedTrack = nullptr;
};

// Link chains and nested tracks a script builds are walked at most this deep: a chain
// that loops ends there instead of hanging the game.
constexpr int SEQUENCE_MAX_DEPTH = 64;

class CSequenceBaseTrack : public CSequenceBaseClass {
 public:
  explicit CSequenceBaseTrack(SequenceTrackType type);
  ~CSequenceBaseTrack() override;
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  // Takes the owned curves out of the curve table and the track out of the track-id map.
  void ClearWeakRefs() override;

  // The keyframe store the track keeps itself (null for groups and clip masks).
  CKeyFrameStore* OwnStore() const { return m_pStore; }
  CSequenceBaseTrack* GetLinkedTrack();
  // The own store of the last track of the link chain.
  CKeyFrameStore* GetKeyframeStore();
  int32_t GetNumKeyframes();
  bool IsEnabled() const { return !m_tags[TRACKTAG_DISABLE]; }
  bool IsVisible() const { return !m_tags[TRACKTAG_INVISIBLE]; }
  // Evaluates the last track of the link chain (a parameter track); false otherwise.
  bool EvaluateLinked(int32_t row, float time, float extra, void* out);
  CAnimCurve* FindOwnedCurve(int32_t curveIndex) const;
  // Enters a tag under its kind (replacing, and freeing, one of the same kind).
  void SetTag(TrackTag* tag);
  void AddOwnedCurve(CAnimCurve* curve);
  // Appends a sub-track (parent set, write barrier recorded). Refused (false) when the
  // track is the sub-track itself or one of its ancestors, or the tree gets too deep.
  bool AppendSubTrack(CSequenceBaseTrack* sub);

  int32_t m_trackId;
  SequenceTrackType m_type;
  char* m_name = nullptr;  // owned
  int32_t m_subType = 0;
  int32_t m_traits = 0;
  bool m_applyOnce = false;
  int32_t m_ownedCurveCount = 0;
  int32_t m_ownedCurveCapacity = 0;
  CAnimCurve** m_ownedCurves = nullptr;
  CSequenceBaseTrack* m_pParent = nullptr;
  CSequenceBaseTrack* m_pLastSub = nullptr;
  CSequenceBaseTrack* m_pFirstSub = nullptr;
  bool m_hasTagMap = false;
  TrackTag* m_tags[TRACKTAG_KINDS] = {};
  CSequenceBaseTrack* m_pPrev = nullptr;
  CSequenceBaseTrack* m_pNext = nullptr;
  CKeyFrameStore* m_pStore = nullptr;
  // Clip-mask tracks: their mask and subject tracks.
  CSequenceBaseTrack* m_pMaskTrack = nullptr;
  CSequenceBaseTrack* m_pSubjectTrack = nullptr;
};

// The rows a parameter track's cache holds at most (a row is a key channel).
constexpr int32_t SEQUENCE_MAX_PARAMETER_ROWS = 1024;

// One sample of a parameter row: the value at a time in frames.
struct ParameterSample {
  float time;
  float value;
};

// Real and colour tracks: a lazily rebuilt cache of sample rows, one per key channel.
class CSequenceParameterTrack : public CSequenceBaseTrack {
 public:
  explicit CSequenceParameterTrack(SequenceTrackType type);
  ~CSequenceParameterTrack() override;

  bool Evaluate(int32_t row, float time, float extra, void* out);
  bool GetCachedValue(int32_t row, float time, float extra, float* out);
  ParameterSample* AddSample(int32_t row);
  bool HasKeyframeChangesSince(int32_t stamp);
  int32_t GetKeyframeStamp() const;
  // Rebuilds one row from the keys and curves of that channel.
  void RebuildRow(int32_t row, float extra);
  // Makes room for rows 0..row (new rows empty, not marked unused).
  void EnsureRows(int32_t rows);

  int32_t m_interpolation = 0;
  int32_t m_rowCount = 0;
  int32_t* m_sampleCounts = nullptr;  // -1: a row not in use
  int32_t* m_sampleCapacities = nullptr;
  ParameterSample** m_samples = nullptr;
};

// The row builder hook: fills row `row` of the track's cache (AddSample) from the keys
// of that channel. Null: the built-in builder (one sample per keyframe, the key's value).
extern void (*g_pfnSequenceRebuildRow)(CSequenceParameterTrack* track, int32_t row, float extra);

// A new track of the type with its empty store (null for an unknown type).
CSequenceBaseTrack* SequenceTrack_Create(SequenceTrackType type);
// The type named by a stored type name ("RealTrack", ...), SEQTRACK_NONE for none.
SequenceTrackType SequenceTrack_TypeFromName(const char* name);
// The track registered under the id, or null.
CSequenceBaseTrack* SequenceTrack_FindById(int32_t id);

// --- sequences -----------------------------------------------------------------------------

constexpr int SEQUENCE_EVENT_SLOTS = 7;
extern const char* const g_SequenceEventNames[8];

class CSequence : public CSequenceBaseClass {
 public:
  CSequence();
  ~CSequence() override;
  bool Mark(uint32_t* bitset, int bitsetSize) override;

  // Appends a top-level track (write barrier recorded).
  void AppendTrack(CSequenceBaseTrack* track);

  int32_t m_index = -1;
  char* m_name = nullptr;  // owned
  int32_t m_loopmode = 0;
  float m_playbackSpeed = 30;
  int32_t m_playbackSpeedType = 0;
  float m_length = 0;
  float m_xorigin = 0, m_yorigin = 0;
  float m_volume = 1;
  bool m_fromGameData = false;
  CKeyFrameStore* m_pMessageEvents = nullptr;
  CKeyFrameStore* m_pMoments = nullptr;
  CSequenceBaseTrack* m_pFirstTrack = nullptr;
  CSequenceBaseTrack* m_pLastTrack = nullptr;
  // Event slot (0 "event_create" .. 6 "event_async_system") -> function index, -1 none;
  // consumed by Sequence_Prepare.
  int32_t m_eventFunctions[SEQUENCE_EVENT_SLOTS];
};

// --- sequence instances --------------------------------------------------------------------

// The objects passed from a root sequence to one key; keys the per-path maps.
struct TrackPath {
  int32_t count = 0;
  void** elements = nullptr;  // owned
  TrackPath() = default;
  ~TrackPath();
  TrackPath(const TrackPath&) = delete;
  TrackPath& operator=(const TrackPath&) = delete;
  void Assign(const TrackPath& other);
  bool Equals(const TrackPath& other) const;
};

// The instances an instance track drives, and the sounds of audio tracks, by key path.
struct SequenceTrackInstance {
  TrackPath path;
  CTrackKeyBase* key = nullptr;
  int32_t objectIndex = -1;
  int32_t instanceId = -1;
  bool owned = false;
};
struct SequenceVoice {
  TrackPath path;
  int32_t voice = -1;
  int32_t direction = 0;
  int32_t emitter = -1;
};

// A small growable array of path entries (their path is the key).
template <typename T>
struct TrackPathMap {
  T** entries = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  TrackPathMap() = default;
  ~TrackPathMap() { Clear(); }
  TrackPathMap(const TrackPathMap&) = delete;
  TrackPathMap& operator=(const TrackPathMap&) = delete;
  T* Find(const TrackPath& p) {
    for (int32_t i = 0; i < count; ++i) {
      if (entries[i]->path.Equals(p)) return entries[i];
    }
    return nullptr;
  }
  T* Insert(const TrackPath& p) {
    if (T* e = Find(p)) return e;
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 8;
      entries = (T**)MemoryManager_Realloc(entries, sizeof(T*) * (size_t)capacity, __FILE__, __LINE__);
    }
    T* e = new T();
    e->path.Assign(p);
    entries[count++] = e;
    return e;
  }
  void Clear() {
    for (int32_t i = 0; i < count; ++i) delete entries[i];
    MemoryManager_Free(entries);
    entries = nullptr;
    count = capacity = 0;
  }
};

using ParticleSystemMap = CHashMap<int32_t, int32_t, SequenceHash_Int>;
using ParticleKeyMap = CHashMap<int32_t, CTrackKeyBase*, SequenceHash_Int>;

class CSequenceInstance : public CSequenceBaseClass {
 public:
  CSequenceInstance();
  ~CSequenceInstance() override;
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  // When the collector disposes of the instance: its voices stop, its emitters go.
  void ClearWeakRefs() override;

  int32_t m_tableIndex = -1;
  QXObjectBase* m_pActiveTracks = nullptr;  // the first root node of the evaluation tree
  int32_t m_sequence = -1;
  float m_headPosition = 0;
  float m_prevHeadPosition = 0;
  float m_headDirection = 1;
  float m_speedScale = 1;
  float m_volume = 1;
  bool m_paused = false;
  bool m_finished = false;
  bool m_tracksCreated = false;
  bool m_wrapped = false;
  int32_t m_elementID = -1;
  TrackPathMap<SequenceVoice> m_voices;
  TrackPathMap<SequenceTrackInstance> m_trackInstances;
  ParticleSystemMap m_particleSystems{128};
  ParticleKeyMap m_particleKeys{128};
};

// --- the table -------------------------------------------------------------------------------

struct CSequenceManager {
  static CSequence* CreateSequence();
  static void DestroySequence(CSequence* sequence);
  static CSequence* GetSequence(int32_t index);
  static CSequence* FindByName(const char* name);
  static bool Exists(const QXObjectBase* obj);
  static CSequenceInstance* CreateInstance();
  static CSequenceInstance* GetInstance(int32_t index);
  static void DestroyInstance(CSequenceInstance* instance);
  static void ReleaseTrackInstances(CSequenceInstance* instance);
  // Playback: the step update of every sequence element of the room (then its
  // messages and moments), the update of one element, and the event methods.
  static void UpdateInstances(CRoom* room);
  static void UpdateInstance(struct CLayerSequenceElement* element, bool drawRefresh);
  static void PerformEvent(CRoom* room, int32_t type, int32_t subtype);
  static void PerformInstanceEvent(CSequenceInstance* instance, int32_t type, int32_t subtype);
};

bool Sequence_Exists(int32_t index);
int32_t Sequence_Find(const char* name);
const char* Sequence_Name(int32_t index);
// The distinct object indices the sequence's instance tracks create, in the order first
// met (nested sequences included, each walked once); a new array the caller frees with
// MemFree, null for none.
int32_t* CSequence_GetObjects(CSequence* sequence, int32_t* count);
// Game end: every table lets go of its objects.
void Sequence_FreeAll();

// The family's process-wide state. The change counter and the track-id counter run
// for the whole process; the runner's reset (a new game in the same process) starts
// them again.
using TrackIdMap = CHashMap<int32_t, CSequenceBaseTrack*, SequenceHash_Int>;
enum SequencePrototypeSlot : int {
  SEQPROTO_SEQUENCE,
  SEQPROTO_TRACK,
  SEQPROTO_CLIPMASKTRACK,
  SEQPROTO_REALTRACK,
  SEQPROTO_COLOURTRACK,
  SEQPROTO_KEYFRAME,
  SEQPROTO_INSTANCE,
  SEQPROTO_CURVE,
  SEQPROTO_CHANNEL,
  SEQPROTO_POINT,
  SEQPROTO_EVALNODE,
  SEQPROTO_KEY_FIRST,  // one per key type
  SEQUENCE_PROTOTYPE_COUNT = SEQPROTO_KEY_FIRST + SEQKEY_TYPE_COUNT,
};
struct SequenceState {
  int32_t changeCounter = 0;
  int32_t nextTrackId = 0;
  TrackIdMap* trackIds = nullptr;
  CSequence** sequences = nullptr;
  int32_t sequenceCount = 0;
  int32_t sequenceCapacity = 0;
  CSequenceInstance** instances = nullptr;
  int32_t instanceCount = 0;
  int32_t instanceCapacity = 0;
  // The class prototypes, made on first use and kept as collector roots.
  QXObjectBase* prototypes[SEQUENCE_PROTOTYPE_COUNT] = {};
  bool operator==(const SequenceState&) const = default;
};
extern SequenceState g_Sequences;
// Forgets every table, map and prototype (the collector frees the objects after it).
void Sequence_ResetState();

// The script properties of a prototype slot (none for a slot without any).
const ObjectPropertyEntry* SequenceProperties(int slot, int* count);
PFUNC_NativeProperty SequenceStore_KeyframesGetter();
PFUNC_NativeProperty SequenceStore_KeyframesSetter();

// Makes a script array of object values over the objects (null entries: undefined).
void MakeArrayOfObjects(RValue* result, QXObjectBase* const* objects, int32_t count);
