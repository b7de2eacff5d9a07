// Objects with run-time class records and dynamic creation.
//
// A class declares itself with ORL_DECLARE_DYNCREATE(Cls) in its body and
// ORL_IMPLEMENT_DYNCREATE(Cls, Base, schema) in one source file; then
// RUNTIME_CLASS(Cls) is its record, RUNTIME_CLASS(Cls)->CreateObject() makes
// one with its default constructor, obj->IsKindOf(RUNTIME_CLASS(Base)) tests
// derivation, and CRuntimeClass::FromName("Cls") finds the record by name.
// ORL_DECLARE_DYNAMIC / ORL_IMPLEMENT_DYNAMIC give the record without creation.
// The short names DECLARE_DYNCREATE, IMPLEMENT_DYNCREATE, DECLARE_DYNAMIC and
// IMPLEMENT_DYNAMIC are the same macros.
#pragma once

class CObject;
class CArchive;
class CDumpContext;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  unsigned int m_wSchema;                 // 0xFFFF: never serialised
  CObject* (*m_pfnCreateObject)();        // null: no dynamic creation
  CRuntimeClass* m_pBaseClass;            // null for CObject
  CRuntimeClass* m_pNextClass;            // registry chain

  // A new object of this class, or nullptr when the class cannot be created
  // dynamically or memory runs out.
  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  // The record of a registered class by its exact name, or nullptr.
  static const CRuntimeClass* FromName(const char* name);
};

// Adds a record to the process-wide registry; used by the IMPLEMENT macros.
struct OrlClassRegistration {
  explicit OrlClassRegistration(CRuntimeClass* cls);
};

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const;
  virtual void Dump(CDumpContext& dc) const;

  bool IsKindOf(const CRuntimeClass* cls) const;
  bool IsSerializable() const;

  static CRuntimeClass classCObject;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define ORL_DECLARE_DYNAMIC(class_name) \
 public:                                \
  static CRuntimeClass class##class_name; \
  CRuntimeClass* GetRuntimeClass() const override;

#define ORL_DECLARE_DYNCREATE(class_name) \
  ORL_DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define ORL_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, creator)          \
  CRuntimeClass class_name::class##class_name = {                                   \
      #class_name, static_cast<int>(sizeof(class_name)), schema, creator,           \
      RUNTIME_CLASS(base_name), nullptr};                                           \
  static OrlClassRegistration orl_register_##class_name(&class_name::class##class_name); \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define ORL_IMPLEMENT_DYNAMIC(class_name, base_name) \
  ORL_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, nullptr)

#define ORL_IMPLEMENT_DYNCREATE(class_name, base_name, schema)           \
  CObject* class_name::CreateObject() { return new class_name; }         \
  ORL_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, class_name::CreateObject)

#define DECLARE_DYNAMIC(c) ORL_DECLARE_DYNAMIC(c)
#define DECLARE_DYNCREATE(c) ORL_DECLARE_DYNCREATE(c)
#define IMPLEMENT_DYNAMIC(c, b) ORL_IMPLEMENT_DYNAMIC(c, b)
#define IMPLEMENT_DYNCREATE(c, b) ORL_IMPLEMENT_DYNCREATE(c, b, 0xFFFF)
