#pragma once
// Instance services beyond the record itself: the with-loops' collect list and the
// core of instance_copy. The member services (image index, depth, motion, the save
// record) are declared with CInstance.
#include "Files/Object/Instance.h"

// The first instance of the collect list (follow m_collectLink.next); null when empty.
CInstance* Instance_CollectListFirst();
// Takes the instance off the collect list (instance teardown: a freed instance must
// not stay on a process-wide list).
void Instance_CollectListRemove(CInstance* inst);

// instance_copy: a new instance in the current room with all of self's state and a
// new id, Pre-Create and Create performed when asked. Null without a room.
CInstance* Instance_Copy(CInstance* self, bool performEvents);
