/*
 * The defaults leave the lists untouched, so a host overrides only what it offers.
 */
#include "picker/serverobjectextensionowner.h"

void IServerObjectExtensionOwner::GetServerObjectExtensionTypeList(CList<ULONG>&, CKivNameList&, CList<HICON>&)
{
}

void IServerObjectExtensionOwner::GetServerObjectNameList(const char*, ULONG, CKivNameList&)
{
}
