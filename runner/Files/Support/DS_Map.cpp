// ds_map: a chained hash table of key values to values with a fixed bucket count.
// Iteration runs bucket by bucket and, within a bucket, in insertion order.
#include <cstdarg>
#include <cstring>

#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Files/Function/CRC32.h"
#include "Files/Support/DS_Internal.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

uint32_t DsMap_Hash(const RValue* key) {
  switch (key->kind & KIND_MASK) {
    case VALUE_REAL:
      return CalcCRC32(&key->val, 8);
    case VALUE_STRING:
      return CalcCRC32String(key->pRefString ? key->pRefString->m_pText : nullptr);
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
      return CalcCRC32(&key->v64, 8);
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_ITERATOR:
    case VALUE_REF: {
      const double d = RValue_ToReal(key);
      return CalcCRC32(&d, 8);
    }
    default:
      return 0;
  }
}

namespace {
// Kinds that cannot key a map in the set family.
bool IllegalKey(const RValue* key) {
  switch (key->kind & KIND_MASK) {
    case VALUE_VEC3:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_NULL:
    case VALUE_ITERATOR:
      return true;
    default:
      return (key->kind & KIND_MASK) > VALUE_REF;
  }
}

int HexNibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// One field of the colon text, from *pos to the next ':', ',' or the end.
void ReadColonField(const char* text, size_t* pos, bool isText, RValue* out) {
  size_t end = *pos;
  while (text[end] && text[end] != ':' && text[end] != ',') ++end;
  const size_t digits = end - *pos;
  if (isText) {
    const size_t n = digits / 2;
    char* bytes = (char*)MemAlloc_CodeMain(n + 1);
    for (size_t i = 0; i < n; ++i) {
      bytes[i] = (char)(HexNibble(text[*pos + 2 * i]) << 4 | HexNibble(text[*pos + 2 * i + 1]));
    }
    bytes[n] = 0;
    RValue_InitString(out, bytes);
    MemFree(bytes);
  } else {
    // The 64 bits of a real, most significant digit first; digits past the sixteenth
    // have no place in it and are passed over.
    const size_t k = digits < 16 ? digits : 16;
    uint64_t bits = 0;
    for (size_t i = 0; i < k; ++i) bits = bits << 4 | (uint64_t)HexNibble(text[*pos + i]);
    if (k == 0) bits = 0;
    else if (k < 16) bits <<= 4 * (16 - k);
    double d;
    std::memcpy(&d, &bits, 8);
    RValue_InitReal(out, d);
  }
  *pos = end;
}
}  // namespace

CDS_Map::CDS_Map(int buckets) {
  InitCRC32Table();
  if (buckets <= 0) buckets = 256;
  if (buckets > DS_MAP_MAX_BUCKETS) buckets = DS_MAP_MAX_BUCKETS;
  m_pTable = (CHash*)MemAlloc_CodeMain(sizeof(CHash));
  m_pTable->buckets = (CHashBucket*)MemAllocZero_CodeMain(sizeof(CHashBucket) * (size_t)buckets);
  m_pTable->mask = buckets - 1;
  m_pTable->count = 0;
}

CDS_Map::~CDS_Map() {
  FreeEntries();
  MemFree(m_pTable->buckets);
  MemFree(m_pTable);
  m_pTable = nullptr;
  DS_ReleaseProxy(&m_pProxy);
}

namespace {
// Key equality: the container comparison, with texts compared here directly (the same
// answer, without the comparison's dispatch on every node of a chain).
bool SameKey(const RValue* stored, const RValue* key) {
  if ((stored->kind & KIND_MASK) == VALUE_STRING && (key->kind & KIND_MASK) == VALUE_STRING) {
    if (stored->pRefString == key->pRefString) return true;
    const char* a = stored->pRefString ? stored->pRefString->m_pText : "";
    const char* b = key->pRefString ? key->pRefString->m_pText : "";
    return std::strcmp(a ? a : "", b ? b : "") == 0;
  }
  return DS_Compare(stored, key) == 0;
}

CHashNode* FindHashed(const CHash* t, const RValue* key, uint32_t hash) {
  for (CHashNode* n = t->buckets[hash & (uint32_t)t->mask].first; n; n = n->next) {
    if (n->hash == hash && SameKey(&n->key, key)) return n;
  }
  return nullptr;
}

CHashNode* NewNode(CHash* t, uint32_t hash) {
  CHashNode* n = (CHashNode*)MemAlloc_CodeMain(sizeof(CHashNode));
  n->hash = hash;
  n->next = nullptr;
  CHashBucket& b = t->buckets[hash & (uint32_t)t->mask];
  n->prev = b.last;
  if (b.last) {
    b.last->next = n;
  } else {
    b.first = n;
  }
  b.last = n;
  ++t->count;
  return n;
}

void Unlink(CHash* t, CHashNode* n) {
  CHashBucket& b = t->buckets[n->hash & (uint32_t)t->mask];
  if (n->prev) {
    n->prev->next = n->next;
  } else {
    b.first = n->next;
  }
  if (n->next) {
    n->next->prev = n->prev;
  } else {
    b.last = n->prev;
  }
  --t->count;
}
}  // namespace

CHashNode* CDS_Map::Find(const RValue* key) const { return FindHashed(m_pTable, key, DsMap_Hash(key)); }

bool CDS_Map::Add(const RValue* key, const RValue* value) {
  const uint32_t hash = DsMap_Hash(key);
  if (FindHashed(m_pTable, key, hash)) return false;
  CHashNode* n = NewNode(m_pTable, hash);
  DS_CopyInit(&n->key, key, &m_pProxy, DS_KIND_MAP, this);
  DS_CopyInit(&n->value, value, &m_pProxy, DS_KIND_MAP, this);
  return true;
}

void CDS_Map::AppendUnchecked(const RValue* key, const RValue* value) {
  CHashNode* n = NewNode(m_pTable, DsMap_Hash(key));
  DS_CopyInit(&n->key, key, &m_pProxy, DS_KIND_MAP, this);
  DS_CopyInit(&n->value, value, &m_pProxy, DS_KIND_MAP, this);
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* previous) {
  if (IllegalKey(key)) ReportRuntimeError("Illegal key type for ds_map");
  const uint32_t hash = DsMap_Hash(key);
  if (CHashNode* n = FindHashed(m_pTable, key, hash)) {
    if (previous) RValue_Assign(previous, &n->value);
    DS_Assign(&n->key, key, &m_pProxy, DS_KIND_MAP, this);
    DS_Assign(&n->value, value, &m_pProxy, DS_KIND_MAP, this);
    return;
  }
  if (previous) RValue_Assign(previous, value);
  CHashNode* n = NewNode(m_pTable, hash);
  DS_CopyInit(&n->key, key, &m_pProxy, DS_KIND_MAP, this);
  DS_CopyInit(&n->value, value, &m_pProxy, DS_KIND_MAP, this);
}

bool CDS_Map::Replace(const RValue* key, const RValue* value) {
  if (CHashNode* n = Find(key)) {
    DS_Assign(&n->value, value, &m_pProxy, DS_KIND_MAP, this);
    return true;
  }
  Add(key, value);
  return false;
}

void CDS_Map::Delete(const RValue* key) {
  CHashNode* n = Find(key);
  if (!n) return;
  Unlink(m_pTable, n);
  RValue_FreeIfCounted(&n->key);
  RValue_FreeIfCounted(&n->value);
  MemFree(n);
}

void CDS_Map::FreeEntries() {
  CHash* t = m_pTable;
  for (int32_t b = 0; b <= t->mask; ++b) {
    CHashNode* n = t->buckets[b].first;
    while (n) {
      CHashNode* next = n->next;
      RValue_FreeIfCounted(&n->key);
      RValue_FreeIfCounted(&n->value);
      MemFree(n);
      n = next;
    }
    t->buckets[b].first = t->buckets[b].last = nullptr;
  }
  t->count = 0;
}

void CDS_Map::Clear() {
  DsMutexScope lock;
  const uint32_t was = m_stamp;
  m_stamp = 1;
  for (CHashNode* n = FindFirst(); n; n = FindNext(n)) {
    DS_DestroyMarked(&n->value);
    RValue_Clear(&n->key);
    RValue_Clear(&n->value);
  }
  FreeEntries();
  DS_ReleaseProxy(&m_pProxy);
  m_stamp = was;
}

void CDS_Map::CopyFrom(const CDS_Map* source) {
  FreeEntries();
  if (source == this) return;
  DS_InheritProxy(&m_pProxy, source->m_pProxy, DS_KIND_MAP, this);
  for (const CHashNode* s = source->FindFirst(); s; s = source->FindNext(s)) {
    CHashNode* n = NewNode(m_pTable, s->hash);
    DS_CopyInit(&n->key, &s->key, &m_pProxy, DS_KIND_MAP, this);
    DS_CopyInit(&n->value, &s->value, &m_pProxy, DS_KIND_MAP, this);
  }
}

bool CDS_Map::AddByName(const char* key, double number, const char* text) {
  RValueHolder k, v;
  RValue_SetStringCopy(k.get(), key);
  if (text) {
    RValue_SetStringCopy(v.get(), text);
  } else {
    RValue_SetReal(v.get(), number);
  }
  return Add(k.get(), v.get());
}

CHashNode* CDS_Map::FindFirst() const {
  for (int32_t b = 0; b <= m_pTable->mask; ++b) {
    if (m_pTable->buckets[b].first) return m_pTable->buckets[b].first;
  }
  return nullptr;
}

CHashNode* CDS_Map::FindLast() const {
  for (int32_t b = m_pTable->mask; b >= 0; --b) {
    if (m_pTable->buckets[b].last) return m_pTable->buckets[b].last;
  }
  return nullptr;
}

CHashNode* CDS_Map::FindNext(const CHashNode* node) const {
  if (node->next) return node->next;
  for (int32_t b = (int32_t)(node->hash & (uint32_t)m_pTable->mask) + 1; b <= m_pTable->mask; ++b) {
    if (m_pTable->buckets[b].first) return m_pTable->buckets[b].first;
  }
  return nullptr;
}

CHashNode* CDS_Map::FindPrevious(const CHashNode* node) const {
  if (node->prev) return node->prev;
  for (int32_t b = (int32_t)(node->hash & (uint32_t)m_pTable->mask) - 1; b >= 0; --b) {
    if (m_pTable->buckets[b].last) return m_pTable->buckets[b].last;
  }
  return nullptr;
}

CHashNode* CDS_Map::FindByWalk(const RValue* key) const {
  for (CHashNode* n = FindFirst(); n; n = FindNext(n)) {
    if (DS_Compare(&n->key, key) == 0) return n;
  }
  return nullptr;
}

char* CDS_Map::WriteText() const {
  CStream stream;
  stream.WriteInteger(403);
  stream.WriteInteger(m_pTable->count);
  for (const CHashNode* n = FindFirst(); n; n = FindNext(n)) {
    WriteValue(&stream, &n->key);
    WriteValue(&stream, &n->value);
  }
  return DS_StreamText(&stream);
}

bool CDS_Map::ReadText(const char* text) {
  Clear();
  if (!text || !text[0] || !text[1]) return false;
  if (text[1] == ':') {
    // Entries separated by ',', each a flag digit, the key and the value separated by
    // ':'. Every entry is appended as it stands, repeated keys included.
    size_t pos = 0;
    while (text[pos]) {
      const int flags = text[pos++] - '0';
      if (text[pos] == ':') ++pos;
      RValueHolder key, value;
      ReadColonField(text, &pos, (flags & 1) != 0, key.get());
      if (text[pos] == ':') ++pos;
      ReadColonField(text, &pos, (flags & 2) != 0, value.get());
      AppendUnchecked(key.get(), value.get());
      if (!text[pos]) break;
      ++pos;
    }
    return true;
  }
  CStream stream;
  int version;
  if (!DS_OpenText(&stream, text, 401, &version)) return false;
  DSValueReader reader(&stream, DsLayoutOf(version, false));
  const int32_t n = reader.ReadInteger();
  if (!reader.TakeCount(2 * (int64_t)n)) return false;
  RValue* values = DS_AllocValues(2 * (int64_t)n);
  for (int64_t i = 0; i < 2 * (int64_t)n; ++i) reader.Read(&values[i]);
  if (!reader.Failed()) {
    try {
      for (int32_t i = 0; i < n; ++i) Add(&values[2 * i], &values[2 * i + 1]);
    } catch (...) {
      DS_FreeValues(values, 2 * (int64_t)n);
      throw;
    }
  }
  DS_FreeValues(values, 2 * (int64_t)n);
  return !reader.Failed();
}

// --- engine functions -------------------------------------------------------------------------

CDS_Map* DsMap_Get(int handle) { return static_cast<CDS_Map*>(DsTable_Find(DS_KIND_MAP, handle)); }

int DsMap_Create() { return DsTable_Insert(DS_KIND_MAP, new CDS_Map()); }

void DsMap_Destroy(int handle) {
  DsMutexScope lock;
  CDS_Map* map = DsMap_Get(handle);
  if (!map) return;
  map->m_stamp = 1;
  map->Clear();
  delete map;
  DsTable_Release(DS_KIND_MAP, handle);
}

int CreateDsMap(int count, ...) {
  // Built before it gets a handle: no other thread can see a half-made map.
  CDS_Map* map = new CDS_Map();
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; ++i) {
    const char* key = va_arg(args, const char*);
    const double number = va_arg(args, double);
    const char* text = va_arg(args, const char*);
    if (key) map->AddByName(key, number, text);
  }
  va_end(args);
  return DsTable_Insert(DS_KIND_MAP, map);
}

bool DsMap_AddDouble(int handle, const char* key, double value) {
  if (!key) return false;
  CDS_Map* map = DsMap_Get(handle);
  if (!map) return false;
  map->AddByName(key, value, nullptr);
  return true;
}

bool DsMap_AddBool(int handle, const char* key, bool value) {
  if (!key) return false;
  CDS_Map* map = DsMap_Get(handle);
  if (!map) return false;
  RValueHolder k, v;
  RValue_SetStringCopy(k.get(), key);
  RValue_SetBool(v.get(), value);
  map->Add(k.get(), v.get());
  return true;
}

namespace {
bool AddLocked(int handle, const char* key, const RValue* value) {
  DsMutexScope lock;
  CDS_Map* map = DsMap_Get(handle);
  if (!map || !key) return false;
  RValueHolder k;
  RValue_SetStringCopy(k.get(), key);
  return map->Add(k.get(), value);
}
}  // namespace

bool DsMap_AddStringLocked(int handle, const char* key, const char* value) {
  RValueHolder v;
  RValue_SetStringCopy(v.get(), value ? value : "");
  return AddLocked(handle, key, v.get());
}

bool DsMap_AddDoubleLocked(int handle, const char* key, double value) {
  RValue v;
  RValue_InitReal(&v, value);
  return AddLocked(handle, key, &v);
}

bool DsMap_AddInt64Locked(int handle, const char* key, int64_t value) {
  RValue v;
  RValue_InitInt64(&v, value);
  return AddLocked(handle, key, &v);
}

bool DsMap_AddValueLocked(int handle, const char* key, const RValue* value) {
  if (!value) return false;
  return AddLocked(handle, key, value);
}

bool DsMap_AddListLocked(int handle, const char* key, int list) {
  DsMutexScope lock;
  CDS_Map* map = DsMap_Get(handle);
  if (!map) {
    DS_ReportMissing();
    return false;
  }
  if (!DsList_Exists(list)) {
    ReportRuntimeError("Invalid list index for value");
    return false;
  }
  RValue v;
  RValue_InitReal(&v, (double)list);
  RValue_SetKindMarks(&v, DS_MARK_LIST);
  return AddLocked(handle, key, &v);
}

void DsMap_ClearLocked(int handle) {
  DsMutexScope lock;
  CDS_Map* map = DsMap_Get(handle);
  if (!map) {
    DS_ReportMissing();
    return;
  }
  map->Clear();
}

bool KTS_ds_map_add(int handle, const RValue* key, const RValue* value) {
  DsMutexScope lock;
  CDS_Map* map = DsMap_Get(handle);
  if (!map) {
    ReportRuntimeError("Data structure with index %d, does not exist", handle);
    return false;
  }
  return map->Add(key, value);
}
