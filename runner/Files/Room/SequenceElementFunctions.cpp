// The sequence element built-ins: making and removing sequence elements, their own
// placement, and the sequence instance behind a bound element (head, direction, speed,
// pause and play). Each acts on the target room; a missing layer or element leaves the
// result at its default.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Object/Event.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Play.h"

CSequence* Sequence_GetFromValue(const RValue* v);

namespace {
bool CountIs(int argc, int wanted, const char* name) {
  if (argc == wanted) return true;
  ReportRuntimeError("%s() - wrong number of arguments", name);
  return false;
}

CLayerSequenceElement* ElementArg(RValue* args) {
  CRoom* room = Layer_GetTargetRoom();
  CLayerElementBase* e = room ? GetLayerElementFromID(room, QXGetArgInt32(args, 0)) : nullptr;
  return e && e->kind == LAYER_ELEMENT_SEQUENCE ? static_cast<CLayerSequenceElement*>(e) : nullptr;
}

CSequenceInstance* InstanceArg(RValue* args, CLayerSequenceElement** element = nullptr) {
  CLayerSequenceElement* e = ElementArg(args);
  if (element) *element = e;
  return e ? CSequenceManager::GetInstance(e->instanceId) : nullptr;
}

void F_Create(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 4, "layer_sequence_create")) return;
  CRoom* room = Layer_GetTargetRoom();
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) {
    ReportRuntimeError("layer_sequence_create() - could not find specified layer in current room");
    return;
  }
  CSequence* s = Sequence_GetFromValue(&args[3]);
  if (!s) {
    ReportRuntimeError("layer_sequence_create() - couldn't find specified sequence\n");
    return;
  }
  CLayerSequenceElement* e = AllocSequenceElement();
  e->x = (float)QXGetArgReal(args, 1);
  e->y = (float)QXGetArgReal(args, 2);
  e->sequenceIndex = s->m_index;
  RValue_SetReal(&result, AddLayerElement(room, layer, e, room == g_Room.current));
}

void F_Destroy(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_sequence_destroy")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return;
  const int32_t id = QXGetArgInt32(args, 0);
  CLayerElementBase* e = GetLayerElementFromID(room, id);
  if (!e) return;
  if (e->kind == LAYER_ELEMENT_SEQUENCE) {
    CSequenceInstance* inst = CSequenceManager::GetInstance(static_cast<CLayerSequenceElement*>(e)->instanceId);
    if (inst) CSequenceManager::PerformInstanceEvent(inst, EVENT_DESTROY, 0);
  }
  // The destroy method may have removed the element itself.
  if (GetLayerElementFromID(room, id)) RemoveLayerElementByID(room, id, true, false);
}

void F_Exists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, 0);
  if (!CountIs(argc, 2, "layer_sequence_exists")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  if (!layer) return;
  const int32_t id = QXGetArgInt32(args, 1);
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->id != id) continue;
    RValue_SetReal(&result, e->kind == LAYER_ELEMENT_SEQUENCE ? 1 : 0);
    return;
  }
}

void F_InstanceExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetBool(&result, false);
  if (!CountIs(argc, 1, "sequence_instance_exists")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return;
  const int32_t index = QXGetArgInt32(args, 0);
  for (int i = 0; i < room->m_sequenceElements.count; ++i) {
    CLayerElementBase* e = GetLayerElementFromID(room, room->m_sequenceElements.ids[i]);
    if (e && e->kind == LAYER_ELEMENT_SEQUENCE && static_cast<CLayerSequenceElement*>(e)->sequenceIndex == index) {
      RValue_SetBool(&result, true);
      return;
    }
  }
}

enum class Field { X, Y, XSCALE, YSCALE, ANGLE };
constexpr const char* kSetterNames[] = {"layer_sequence_x", "layer_sequence_y", "layer_sequence_xscale",
                                        "layer_sequence_yscale", "layer_sequence_angle"};
constexpr const char* kGetterNames[] = {"layer_sequence_get_x", "layer_sequence_get_y", "layer_sequence_get_xscale",
                                        "layer_sequence_get_yscale", "layer_sequence_get_angle"};

float* FieldOf(CLayerSequenceElement* e, Field f, uint32_t* bit) {
  switch (f) {
    case Field::X: *bit = SEQ_PARAM_POSITION; return &e->x;
    case Field::Y: *bit = SEQ_PARAM_POSITION; return &e->y;
    case Field::XSCALE: *bit = SEQ_PARAM_SCALE; return &e->xscale;
    case Field::YSCALE: *bit = SEQ_PARAM_SCALE; return &e->yscale;
    default: *bit = SEQ_PARAM_ANGLE; return &e->angle;
  }
}

template <Field F>
void F_Set(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  const char* name = kSetterNames[(int)F];
  if (!CountIs(argc, 2, name)) return;
  const float v = (float)QXGetArgReal(args, 1);
  CLayerSequenceElement* e = ElementArg(args);
  if (!e) {
    Console_DebugPrintf("%s() - invalid sequence element specified", name);
    return;
  }
  uint32_t bit;
  *FieldOf(e, F, &bit) = v;
  e->changedParams |= bit;
}

template <Field F>
void F_Get(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, kGetterNames[(int)F])) return;
  if (CLayerSequenceElement* e = ElementArg(args)) {
    uint32_t bit;
    RValue_SetReal(&result, *FieldOf(e, F, &bit));
  }
}

#define INSTANCE_BUILTIN(fn, name, argc, missing, ...)                              \
  void fn(RValue& result, QXObjectBase*, QXObjectBase*, int count, RValue* args) {  \
    RValue_SetReal(&result, missing);                                                \
    if (!CountIs(count, argc, name)) return;                                         \
    CLayerSequenceElement* e = nullptr;                                              \
    CSequenceInstance* I = InstanceArg(args, &e);                                    \
    if (!I) return;                                                                  \
    __VA_ARGS__;                                                                     \
  }

INSTANCE_BUILTIN(F_GetHead, "layer_sequence_get_headpos", 1, -1, RValue_SetReal(&result, I->m_headPosition))
INSTANCE_BUILTIN(F_Head, "layer_sequence_headpos", 2, -1, {
  float h = (float)QXGetArgReal(args, 1);
  if (!(h > 0)) h = 0;
  if (CSequence* s = CSequenceManager::GetSequence(I->m_sequence)) {
    if (!(h < s->m_length)) h = s->m_length;
  }
  if (h == I->m_headPosition && h == I->m_prevHeadPosition) return;
  I->m_headPosition = I->m_prevHeadPosition = h;
  e->changedParams |= SEQ_PARAM_HEAD;
})
INSTANCE_BUILTIN(F_GetDir, "layer_sequence_get_headdir", 1, 1, RValue_SetReal(&result, I->m_headDirection))
INSTANCE_BUILTIN(F_Dir, "layer_sequence_headdir", 2, -1, {
  const float d = (float)QXGetArgReal(args, 1);
  if (d > 0) I->m_headDirection = 1;
  if (d < 0) I->m_headDirection = -1;
})
INSTANCE_BUILTIN(F_GetSpeed, "layer_sequence_get_speedscale", 1, -1, RValue_SetReal(&result, I->m_speedScale))
INSTANCE_BUILTIN(F_Speed, "layer_sequence_speedscale", 2, -1, I->m_speedScale = (float)QXGetArgReal(args, 1))
INSTANCE_BUILTIN(F_Pause, "layer_sequence_pause", 1, -1, SequenceInstance_Pause(I))
INSTANCE_BUILTIN(F_Play, "layer_sequence_play", 1, -1, {
  SequenceInstance_Play(I);
  if (!I->m_finished) return;
  CSequence* s = CSequenceManager::GetSequence(I->m_sequence);
  if (I->m_headDirection < 0) {
    if (s) I->m_headPosition = I->m_prevHeadPosition = s->m_length - 1;
  } else {
    I->m_headPosition = I->m_prevHeadPosition = 0;
  }
  I->m_finished = false;
})
INSTANCE_BUILTIN(F_IsPaused, "layer_sequence_is_paused", 1, -1, RValue_SetReal(&result, I->m_paused ? 1 : 0))
INSTANCE_BUILTIN(F_IsFinished, "layer_sequence_is_finished", 1, -1, RValue_SetReal(&result, I->m_finished ? 1 : 0))
INSTANCE_BUILTIN(F_GetInstance, "layer_sequence_get_instance", 1, -1, RValue_SetObject(&result, I))
INSTANCE_BUILTIN(F_GetSequence, "layer_sequence_get_sequence", 1, -1, {
  if (CSequence* s = CSequenceManager::GetSequence(I->m_sequence)) RValue_SetObject(&result, s);
})
INSTANCE_BUILTIN(F_GetLength, "layer_sequence_get_length", 1, -1, {
  if (CSequence* s = CSequenceManager::GetSequence(I->m_sequence)) RValue_SetReal(&result, s->m_length);
})
}  // namespace

void SequenceElement_RegisterFunctions() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
  static const Entry kEntries[] = {
      {"layer_sequence_create", F_Create, 4},
      {"layer_sequence_destroy", F_Destroy, 1},
      {"layer_sequence_exists", F_Exists, 2},
      {"layer_sequence_x", F_Set<Field::X>, 2},
      {"layer_sequence_y", F_Set<Field::Y>, 2},
      {"layer_sequence_angle", F_Set<Field::ANGLE>, 2},
      {"layer_sequence_xscale", F_Set<Field::XSCALE>, 2},
      {"layer_sequence_yscale", F_Set<Field::YSCALE>, 2},
      {"layer_sequence_headpos", F_Head, 2},
      {"layer_sequence_headdir", F_Dir, 2},
      {"layer_sequence_pause", F_Pause, 1},
      {"layer_sequence_play", F_Play, 1},
      {"layer_sequence_speedscale", F_Speed, 2},
      {"layer_sequence_get_x", F_Get<Field::X>, 1},
      {"layer_sequence_get_y", F_Get<Field::Y>, 1},
      {"layer_sequence_get_angle", F_Get<Field::ANGLE>, 1},
      {"layer_sequence_get_xscale", F_Get<Field::XSCALE>, 1},
      {"layer_sequence_get_yscale", F_Get<Field::YSCALE>, 1},
      {"layer_sequence_get_headpos", F_GetHead, 1},
      {"layer_sequence_get_headdir", F_GetDir, 1},
      {"layer_sequence_get_sequence", F_GetSequence, 1},
      {"layer_sequence_is_paused", F_IsPaused, 1},
      {"layer_sequence_is_finished", F_IsFinished, 1},
      {"layer_sequence_get_speedscale", F_GetSpeed, 1},
      {"layer_sequence_get_length", F_GetLength, 1},
      {"layer_sequence_get_instance", F_GetInstance, 1},
      {"sequence_instance_exists", F_InstanceExists, 1},
  };
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}
