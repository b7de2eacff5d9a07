/*
 * Implements run-time class records: static registration objects chain the records into one
 * process-wide list, name lookup walks that list, and derivation tests walk the separate chain of
 * base pointers.
 */
#include "platform/core/cobject.h"

#include <cstring>
#include <new>

namespace {
CRuntimeClass*& registry_head() {
  static CRuntimeClass* head = nullptr;
  return head;
}
}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                       nullptr, nullptr, nullptr};
static OrlClassRegistration orl_register_CObject(&CObject::classCObject);

OrlClassRegistration::OrlClassRegistration(CRuntimeClass* cls) {
  // Pushed at the front, so of two records with the same name FromName finds the one registered
  // later.
  cls->m_pNextClass = registry_head();
  registry_head() = cls;
}

CObject* CRuntimeClass::CreateObject() const {
  if (m_pfnCreateObject == nullptr) return nullptr;
  // Running out of memory becomes nullptr; other exceptions from a constructor pass through.
  try {
    return m_pfnCreateObject();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // Starts at the class itself, so a class counts as derived from itself; a null base gives false.
  for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name) {
  if (name == nullptr) return nullptr;
  for (const CRuntimeClass* c = registry_head(); c != nullptr; c = c->m_pNextClass)
    if (std::strcmp(c->m_lpszClassName, name) == 0) return c;
  return nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

bool CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }
