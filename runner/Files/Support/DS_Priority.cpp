// ds_priority: unordered (value, priority) pairs; the highest or lowest priority is
// found by a scan, the first of equal priorities winning.
#include "Files/Support/DS_Internal.h"
#include "Files/Support/Support_Stream.h"

CDS_Priority::~CDS_Priority() {
  DS_FreeValues(m_pValues, m_valueCapacity);
  DS_FreeValues(m_pPriorities, m_priorityCapacity);
  DS_ReleaseProxy(&m_pProxy);
}

void CDS_Priority::Add(const RValue* value, const RValue* priority) {
  if (m_count >= m_valueCapacity || m_count >= m_priorityCapacity) {
    m_pValues = DS_ReallocValues(m_pValues, m_valueCapacity, m_count + 16);
    m_pPriorities = DS_ReallocValues(m_pPriorities, m_priorityCapacity, m_count + 16);
    m_valueCapacity = m_priorityCapacity = m_count + 16;
  }
  DS_Assign(&m_pValues[m_count], value, &m_pProxy, DS_KIND_PRIORITY, this);
  DS_Assign(&m_pPriorities[m_count], priority, &m_pProxy, DS_KIND_PRIORITY, this);
  ++m_count;
}

int CDS_Priority::FindValue(const RValue* value) const {
  for (int i = 0; i < m_count; ++i) {
    if (DS_Equal(&m_pValues[i], value)) return i;
  }
  return -1;
}

int CDS_Priority::FindExtreme(bool highest) const {
  if (m_count <= 0) return -1;
  int candidate = 0;
  for (int i = 1; i < m_count; ++i) {
    const int c = DS_Compare(&m_pPriorities[i], &m_pPriorities[candidate]);
    // -2 is "cannot be ordered", never "less".
    if (highest ? c > 0 : (c < 0 && c != -2)) candidate = i;
  }
  return candidate;
}

void CDS_Priority::RemoveAt(int index) {
  if (index < 0 || index >= m_count) return;
  const int last = m_count - 1;
  RValue_FreeIfCounted(&m_pValues[index]);
  RValue_FreeIfCounted(&m_pPriorities[index]);
  if (index != last) {
    m_pValues[index] = m_pValues[last];
    m_pPriorities[index] = m_pPriorities[last];
  }
  RValue_InitReal(&m_pValues[last], 0.0);
  RValue_InitReal(&m_pPriorities[last], 0.0);
  --m_count;
}

void CDS_Priority::Clear() {
  DS_FreeValues(m_pValues, m_valueCapacity);
  DS_FreeValues(m_pPriorities, m_priorityCapacity);
  m_pValues = m_pPriorities = nullptr;
  m_valueCapacity = m_priorityCapacity = m_count = 0;
  DS_ReleaseProxy(&m_pProxy);
}

void CDS_Priority::CopyFrom(const CDS_Priority* source) {
  if (source == this) return;
  const int n = source->m_count;
  RValue* values = DS_AllocValues(n);
  RValue* priorities = DS_AllocValues(n);
  DS_InheritProxy(&m_pProxy, source->m_pProxy, DS_KIND_PRIORITY, this);
  for (int i = 0; i < n; ++i) {
    DS_CopyInit(&values[i], &source->m_pValues[i], &m_pProxy, DS_KIND_PRIORITY, this);
    DS_CopyInit(&priorities[i], &source->m_pPriorities[i], &m_pProxy, DS_KIND_PRIORITY, this);
  }
  DS_FreeValues(m_pValues, m_valueCapacity);
  DS_FreeValues(m_pPriorities, m_priorityCapacity);
  m_pValues = values;
  m_pPriorities = priorities;
  m_valueCapacity = m_priorityCapacity = m_count = n;
}

char* CDS_Priority::WriteText() const {
  CStream stream;
  stream.WriteInteger(503);
  stream.WriteInteger(m_count);
  for (int i = 0; i < m_count; ++i) WriteValue(&stream, &m_pPriorities[i]);
  for (int i = 0; i < m_count; ++i) WriteValue(&stream, &m_pValues[i]);
  return DS_StreamText(&stream);
}

bool CDS_Priority::ReadText(const char* text, bool legacy) {
  CStream stream;
  int version;
  if (!DS_OpenText(&stream, text, 501, &version)) return false;
  DSValueReader reader(&stream, DsLayoutOf(version, legacy));
  const int32_t n = reader.ReadInteger();
  if (!reader.TakeCount(2 * (int64_t)n)) return false;
  RValue* priorities = DS_AllocValues(n);
  RValue* values = DS_AllocValues(n);
  for (int32_t i = 0; i < n; ++i) reader.Read(&priorities[i]);
  for (int32_t i = 0; i < n; ++i) reader.Read(&values[i]);
  if (reader.Failed()) {
    DS_FreeValues(priorities, n);
    DS_FreeValues(values, n);
    return false;
  }
  Clear();
  m_pValues = values;
  m_pPriorities = priorities;
  m_valueCapacity = m_priorityCapacity = m_count = n;
  DS_AdoptCollectables(values, n, &m_pProxy, DS_KIND_PRIORITY, this);
  DS_AdoptCollectables(priorities, n, &m_pProxy, DS_KIND_PRIORITY, this);
  return true;
}
