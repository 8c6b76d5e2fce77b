#pragma once
// With-loops: a block run once for each instance (or the one struct) a target names,
// with self set to it and other set to the self of the surrounding code. Compiled
// code runs
//   if (WithIterator_Begin(&it, &self, &other, &target) > 0) {
//     do { body } while (WithIterator_Next(&it, &self));
//   }
//   WithIterator_End(&it, &self, &other);
// and calls WithIterator_Destroy on the unwinding path.
#include "Files/Code/RValue.h"

class QXObjectBase;

struct WithIterator {
  QXObjectBase* savedSelf;
  QXObjectBase* savedOther;
  // The targets in reverse visiting order behind a leading null: [null, t1 .. t(n-1)];
  // tn is self when the body first runs. Null when there is no list.
  QXObjectBase** list;
  QXObjectBase** cursor;  // after the entry that is self
};

// Saves self and other and selects the targets. Returns the number of targets (the
// body runs when it is above 0); -1 for targets that name nothing by definition (no
// one, global, undefined); 0 for an empty or meaningless target. Self and other
// change only when the body is to run.
int WithIterator_Begin(WithIterator* it, QXObjectBase** self, QXObjectBase** other, const RValue* target);
// Moves to the next target and makes it self; false when every target was visited.
bool WithIterator_Next(WithIterator* it, QXObjectBase** self);
// Frees the list and puts self and other back.
void WithIterator_End(WithIterator* it, QXObjectBase** self, QXObjectBase** other);
// Frees the list only (an exception leaves the body; the frame restores self).
void WithIterator_Destroy(WithIterator* it);
