// Object containers and the root container's add and remove.
#include "Files/Code/ObjectContainer.h"

#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Physics/Physics.h"


struct GCObjectContainerSet : GCObjectSet {
  GCObjectContainerSet() : GCObjectSet(8) {}
};

GCObjectContainer::GCObjectContainer() : QXObjectBase(DEFAULT_SLOT_COUNT, VALUE_UNSET) {
  m_pSet = new GCObjectContainerSet();
  m_pClassName = "ObjectContainer";
  RegisterWithCollector(OBJECT_KIND_CONTAINER);
}

GCObjectContainer::~GCObjectContainer() {
  delete m_pSet;
  m_pSet = nullptr;
}

void GCObjectContainer::Insert(QXObjectBase* obj) { m_pSet->Insert(obj, obj); }

void GCObjectContainer::Remove(QXObjectBase* obj) {
  if (!m_pSet->Delete(obj)) return;
  int count = m_pSet->Count();
  int cap = m_pSet->Capacity();
  if (count * 4 >= cap) return;
  int n = (int)((float)count * 1.6666666f);
  int newCap = 8;
  if (n >= 9) {
    newCap = 1;
    while (newCap < n) newCap <<= 1;
  }
  if (cap >= newCap) m_pSet->Rebuild(newCap);
}

bool GCObjectContainer::Contains(QXObjectBase* obj) { return m_pSet->Contains(obj); }
int GCObjectContainer::Count() { return m_pSet->Count(); }
int GCObjectContainer::Capacity() { return m_pSet->Capacity(); }

bool GCObjectContainer::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  m_pSet->ForEach([](QXObjectBase* obj, QXObjectBase*) { QXObjectBase::GCRemember(obj, false); });
  return true;
}

void GCObjectContainer::Free(bool keepSmallMap) {
  // Weak references to the container must not outlive it.
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void GCObjectContainer::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

void GC_AddRoot(QXObjectBase* obj) {
  GCObjectContainer* root = static_cast<GCObjectContainer*>(g_Globals.rootContainer);
  if (!root || !obj) return;
  root->Insert(obj);
  GC_WriteBarrier(root, obj);
}

void ObjectContainer_Remove(QXObjectBase* obj) {
  GCObjectContainer* root = static_cast<GCObjectContainer*>(g_Globals.rootContainer);
  if (!root || !obj) return;
  // Instances with a physics body give it back to the physics world first.
  if (obj->m_kind == OBJECT_KIND_INSTANCE) Physics_DestroyInstanceBody(obj);
  root->Remove(obj);
}
