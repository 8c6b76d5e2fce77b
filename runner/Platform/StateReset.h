#pragma once
// Puts a state struct back to a freshly made one where it stands. For state that
// cannot be assigned (owning arrays): the old value is destroyed first, so whatever
// its plain pointers own must have been let go before.
#include <new>

template <typename T>
void State_Renew(T* state) {
  state->~T();
  ::new (state) T();
}
