#include "classlib/msgmap.h"

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                       nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
    if (p == pBaseClass) return TRUE;
  return FALSE;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const CMsgMap* CCmdTarget::GetThisMessageMap() {
  static const CMsgMapEntry entries[] = {{0, 0, 0, 0, 0, nullptr, nullptr}};
  static const CMsgMap map = {nullptr, &entries[0]};
  return &map;
}

const CMsgMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const CMsgMapEntry* CCmdTarget::FindMessageEntry(const CMsgMap* pMap, UINT nMessage, UINT nCode,
                                                 UINT nID) {
  const bool routed = nMessage == WM_COMMAND || nMessage == WM_NOTIFY;
  for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const CMsgMapEntry* e = pMap->lpEntries; e->pfn; ++e) {
      if (e->pnRegistered) {
        if (*e->pnRegistered != 0 && *e->pnRegistered == nMessage) return e;
        continue;
      }
      if (nMessage < e->nMessage || nMessage > e->nLastMessage) continue;
      if (routed && (e->nCode != nCode || nID < e->nID || nID > e->nLastID)) continue;
      return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*) {
  const CMsgMapEntry* e =
      FindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID);
  if (!e) return FALSE;
  LRESULT result = 0;
  return e->pfn(this, WM_COMMAND, MAKEWPARAM(nID, nCode), 0, &result);
}

namespace {
int g_waitCursorCount = 0;
HCURSOR g_restoreCursor = nullptr;
}  // namespace

void CCmdTarget::BeginWaitCursor() {
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  if (g_waitCursorCount++ == 0) g_restoreCursor = old;
}

void CCmdTarget::EndWaitCursor() {
  if (g_waitCursorCount > 0 && --g_waitCursorCount == 0)
    ::SetCursor(g_restoreCursor ? g_restoreCursor : ::LoadCursor(nullptr, IDC_ARROW));
}

void CCmdTarget::RestoreWaitCursor() {
  if (g_waitCursorCount > 0) ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}
