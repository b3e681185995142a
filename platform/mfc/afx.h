// The class library's base layer in one include: objects, strings, collections, exceptions, files,
// paths, geometry and resource modules.
#pragma once
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxfile.h"
#include "platform/mfc/afxgeom.h"
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxobject.h"
#include "platform/mfc/afxpath.h"
#include "platform/mfc/afxstring.h"
