#pragma once
// Track evaluation: every update of a playing sequence instance evaluates its tracks at
// the play head into a tree of evaluation nodes that mirrors the track tree (one node
// per drawable or active track: its parameters, its local matrix and what it shows),
// and steers what the tracks reach outside the sequence: instances, sounds and
// particle systems. Game thread only.
#include <cstdint>

#include "Files/TimeLine/Sequence_Class.h"

struct CLayerSequenceElement;
class CSprite;

// Parameter bits (1 << the parameter number a track's name gives).
constexpr uint32_t SEQPARAM_GAIN = 0x20;
constexpr uint32_t SEQPARAM_PITCH = 0x40;
constexpr uint32_t SEQPARAM_FALLOFF = 0x80;
constexpr uint32_t SEQPARAM_ROTATION = 0x100;
constexpr uint32_t SEQPARAM_COLOURADD = 0x200;
constexpr uint32_t SEQPARAM_COLOURMULTIPLY = 0x400;
constexpr uint32_t SEQPARAM_POSITION = 0x4000;
constexpr uint32_t SEQPARAM_SCALE = 0x8000;
constexpr uint32_t SEQPARAM_ORIGIN = 0x10000;
constexpr uint32_t SEQPARAM_IMAGESPEED = 0x20000;
constexpr uint32_t SEQPARAM_IMAGEINDEX = 0x40000;
constexpr uint32_t SEQPARAM_FRAMESIZE = 0x100000;
constexpr uint32_t SEQPARAM_CHARSPACING = 0x200000;
constexpr uint32_t SEQPARAM_LINESPACING = 0x400000;
constexpr uint32_t SEQPARAM_PARASPACING = 0x800000;

// frameParams bits.
constexpr uint8_t SEQFRAME_XORIGIN_FIXED = 1;
constexpr uint8_t SEQFRAME_YORIGIN_FIXED = 2;
constexpr uint8_t SEQFRAME_IMAGESPEED = 4;
constexpr uint8_t SEQFRAME_IMAGEINDEX = 8;

class TrackEvalNode : public CSequenceBaseClass {
 public:
  TrackEvalNode();
  bool Mark(uint32_t* bitset, int bitsetSize) override;

  CSequenceBaseTrack* m_track = nullptr;
  float m_matrix[16] = {};
  float m_lastEvalHead = -1.0f;
  uint8_t m_frameParams = 0;
  uint32_t m_lockedParams = 0;
  uint32_t m_setParams = 0;
  float m_posx = 0, m_posy = 0, m_rotation = 0, m_scalex = 1, m_scaley = 1;
  float m_colormultiply[4] = {1, 1, 1, 1};  // red, green, blue, alpha
  float m_coloradd[4] = {0, 0, 0, 0};
  float m_xorigin = 0, m_yorigin = 0;
  float m_gain = 1, m_pitch = 1, m_falloff = 0;
  float m_imageindex = 0, m_imagespeed = 1, m_imageOffset = 0;
  // What the node's track shows: by track type.
  int32_t m_spriteIndex = 0;
  int32_t m_emitterIndex = 0;
  int32_t m_soundIndex = 0;
  int32_t m_instanceID = 0;
  CSequence* m_pSequence = nullptr;
  int32_t m_sequenceID = 0;
  float m_frameSizeX = 0, m_frameSizeY = 0;
  float m_characterSpacing = 0, m_lineSpacing = 0, m_paragraphSpacing = 0;
  TrackEvalNode* m_pNext = nullptr;
  TrackEvalNode* m_pParent = nullptr;
  TrackEvalNode* m_pActiveTracks = nullptr;
};

// Sets the track's subType from its name ("position", "scale", ..., case ignored).
void SequenceTrack_SetSubTypeFromName(CSequenceBaseTrack* track);
// M = translate(-ox, -oy) x scale(sx, sy) x rotateZ(rot) x translate(px, py) x M.
void Matrix_BuildLocalTransform(float m[16], float px, float py, float sx, float sy, float rot, float ox, float oy);
// The element's matrix: the sequence origin, the element's scale, angle and position
// and its layer's offsets.
void Sequence_ElementMatrix(const CSequence* sequence, const CLayerSequenceElement* element, float out[16]);
// Evaluates the sequence's tracks at the instance's head into its evaluation tree.
void Sequence_EvaluateInstance(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                               float world[16]);

// Run-time tracks: the instances of instance tracks (created, replaced or bound), the
// emitters of audio tracks, and sequence control of the bound instances.
void SequenceInstance_OverrideObject(CSequenceInstance* instance, CSequenceBaseTrack* lastTrack, int32_t objectIndex,
                                     int32_t replacement, int32_t layerId);
void SequenceInstance_CreateAudioEmitters(CSequenceInstance* instance, CSequenceBaseTrack* lastTrack);
void SequenceInstance_SetInstancesInSequence(CSequenceInstance* instance, bool on);

// The frame a graphic track shows of its sprite at head h (previous head p), its active
// keyframe k having the span given: the node's image index when a track gives one, else
// the time into the keyframe at the sprite's own rate (through the sprite's own
// sequence when it has one).
float SequenceGraphic_Frame(CSprite* sprite, const TrackEvalNode* node, const Keyframe* k, float span, float h, float p,
                            const CSequence* q);
