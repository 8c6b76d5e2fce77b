#pragma once
// The registration table of the game group, in its fixed order: name, implementation
// and declared argument count (-1: any number; nothing checks the count, and optional
// trailing arguments are read when passed). The implementations live in
// Function_Game.cpp, Function_Collision.cpp and Function_Motion.cpp.
#include "Files/Code/CallFrame.h"

#define KW_GAME_BUILTINS(X) \
  X("move_random", F_MoveRandom, 2) \
  X("place_free", F_PlaceFree, 2) \
  X("place_empty", F_PlaceEmpty, 2) \
  X("place_meeting", F_PlaceMeeting, 3) \
  X("place_snapped", F_PlaceSnapped, 2) \
  X("move_snap", F_MoveSnap, 2) \
  X("move_towards_point", F_MoveTowardsPoint, 3) \
  X("move_contact_solid", F_MoveContactSolid, 2) \
  X("move_contact_all", F_MoveContactAll, 2) \
  X("move_outside_solid", F_MoveOutsideSolid, 2) \
  X("move_outside_all", F_MoveOutsideAll, 2) \
  X("move_and_collide", F_MoveAndCollide, 5) \
  X("move_bounce_solid", F_MoveBounceSolid, 1) \
  X("move_bounce_all", F_MoveBounceAll, 1) \
  X("move_wrap", F_MoveWrap, 3) \
  X("motion_set", F_MotionSet, 2) \
  X("motion_add", F_MotionAdd, 2) \
  X("distance_to_point", F_DistanceToPoint, 2) \
  X("distance_to_object", F_DistanceToObject, 1) \
  X("path_start", F_PathStart, 4) \
  X("path_end", F_PathEnd, 0) \
  X("mp_linear_step", F_MpLinearStep, 4) \
  X("mp_linear_path", F_MpLinearPath, 5) \
  X("mp_linear_step_object", F_MpLinearStepObject, 4) \
  X("mp_linear_path_object", F_MpLinearPathObject, 5) \
  X("mp_potential_settings", F_MpPotentialSettings, 4) \
  X("mp_potential_step", F_MpPotentialStep, 4) \
  X("mp_potential_path", F_MpPotentialPath, 6) \
  X("mp_potential_step_object", F_MpPotentialStepObject, 4) \
  X("mp_potential_path_object", F_MpPotentialPathObject, 6) \
  X("mp_grid_create", F_MpGridCreate, 6) \
  X("mp_grid_destroy", F_MpGridDestroy, 1) \
  X("mp_grid_clear_all", F_MpGridClearAll, 1) \
  X("mp_grid_clear_cell", F_MpGridClearCell, 3) \
  X("mp_grid_clear_rectangle", F_MpGridClearRectangle, 5) \
  X("mp_grid_add_cell", F_MpGridAddCell, 3) \
  X("mp_grid_get_cell", F_MpGridGetCell, 3) \
  X("mp_grid_add_rectangle", F_MpGridAddRectangle, 5) \
  X("mp_grid_add_instances", F_MpGridAddInstances, 3) \
  X("mp_grid_path", F_MpGridPath, 7) \
  X("mp_grid_draw", F_MpGridDraw, 1) \
  X("mp_grid_to_ds_grid", F_MpGridToDsGrid, 1) \
  X("collision_point", F_CollisionPoint, 5) \
  X("collision_point_list", F_CollisionPointList, 7) \
  X("collision_rectangle", F_CollisionRectangle, 7) \
  X("collision_rectangle_list", F_CollisionRectangleList, 9) \
  X("collision_circle", F_CollisionCircle, 6) \
  X("collision_circle_list", F_CollisionCircleList, 8) \
  X("collision_ellipse", F_CollisionEllipse, 7) \
  X("collision_ellipse_list", F_CollisionEllipseList, 9) \
  X("collision_line", F_CollisionLine, 7) \
  X("collision_line_list", F_CollisionLineList, 9) \
  X("instance_find", F_InstanceFind, 2) \
  X("instance_exists", F_InstanceExists, 1) \
  X("instance_number", F_InstanceNumber, 1) \
  X("instance_position", F_InstancePosition, 3) \
  X("instance_position_list", F_InstancePositionList, 4) \
  X("instance_nearest", F_InstanceNearest, 3) \
  X("instance_furthest", F_InstanceFurthest, 3) \
  X("instance_place", F_InstancePlace, 3) \
  X("instance_place_list", F_InstancePlaceList, 5) \
  X("instance_create_depth", F_InstanceCreateDepth, 4) \
  X("instance_create_layer", F_InstanceCreateLayer, 4) \
  X("instance_copy", F_InstanceCopy, 1) \
  X("instance_change", F_InstanceChange, 2) \
  X("instance_destroy", F_InstanceDestroy, -1) \
  X("position_empty", F_PositionEmpty, 2) \
  X("position_meeting", F_PositionMeeting, 3) \
  X("position_destroy", F_PositionDestroy, 2) \
  X("position_change", F_PositionChange, 4) \
  X("instance_id_get", F_InstanceIdGet, 1) \
  X("instance_deactivate_all", F_InstanceDeactivateAll, 1) \
  X("instance_deactivate_object", F_InstanceDeactivateObject, 1) \
  X("instance_deactivate_region", F_InstanceDeactivateRegion, 6) \
  X("instance_activate_all", F_InstanceActivateAll, 0) \
  X("instance_activate_object", F_InstanceActivateObject, 1) \
  X("instance_activate_region", F_InstanceActivateRegion, 5) \
  X("room_goto", F_RoomGoto, 1) \
  X("room_goto_previous", F_RoomGotoPrevious, 0) \
  X("room_goto_next", F_RoomGotoNext, 0) \
  X("room_previous", F_RoomPrevious, 1) \
  X("room_next", F_RoomNext, 1) \
  X("room_restart", F_RoomRestart, 0) \
  X("game_end", F_GameEnd, -1) \
  X("game_restart", F_GameRestart, 0) \
  X("game_load", F_GameLoad, 1) \
  X("game_save", F_GameSave, 1) \
  X("game_save_buffer", F_GameSaveBuffer, 1) \
  X("game_load_buffer", F_GameLoadBuffer, 1) \
  X("game_change", F_GameChange, 2) \
  X("transition_define", F_TransitionNoOp, 2) \
  X("transition_exists", F_TransitionNoOp, 1) \
  X("sleep", F_Sleep, 1) \
  X("scheduler_resolution_set", F_SchedulerResolutionSet, 1) \
  X("scheduler_resolution_get", F_SchedulerResolutionGet, 0) \
  X("point_in_rectangle", F_PointInRectangle, 6) \
  X("point_in_triangle", F_PointInTriangle, 8) \
  X("point_in_circle", F_PointInCircle, 5) \
  X("rectangle_in_rectangle", F_RectangleInRectangle, 8) \
  X("rectangle_in_triangle", F_RectangleInTriangle, 10) \
  X("rectangle_in_circle", F_RectangleInCircle, 7)

#define KW_GAME_BUILTIN_DECLARE(name, fn, argc) \
  void fn(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc_, RValue* args);
KW_GAME_BUILTINS(KW_GAME_BUILTIN_DECLARE)
#undef KW_GAME_BUILTIN_DECLARE

constexpr int GAME_BUILTIN_COUNT = 101;

class CInstance;

// Self as an instance; for any other self the runtime error "current self is not an
// instance" and null (while errors are suppressed).
CInstance* GameBuiltin_SelfInstance(QXObjectBase* self);
// The object is an instance with none of the inactive flags.
bool GameBuiltin_IsActiveInstance(const QXObjectBase* obj);
// The instance's sprite or mask names an existing sprite.
bool GameBuiltin_HasSpriteOrMask(const CInstance* inst);
