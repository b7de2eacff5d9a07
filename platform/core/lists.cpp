#include "platform/core/lists.h"

ORL_IMPLEMENT_DYNAMIC(CObList, CObject)
ORL_IMPLEMENT_DYNAMIC(CPtrList, CObject)
ORL_IMPLEMENT_DYNAMIC(CStringList, CObject)
