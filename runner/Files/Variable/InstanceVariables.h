#pragma once
// The built-in variables of the instance list: position and motion, flags and
// identity, depth, layer and alarms, sprite, image, mask and bounding box, paths and
// time lines, sequences, and the physics variables. Their accessors read and write
// the CInstance through which they are reached and call its setters, so that what
// derives from a field (velocity, bounding box, collision index, simple drawing,
// layer) follows the change.
// Registers the instance list in its fixed order.
void Variable_RegisterInstanceBuiltIns();
