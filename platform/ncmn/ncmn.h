#ifndef VORLIX_PLATFORM_NCMN_NCMN_H
#define VORLIX_PLATFORM_NCMN_NCMN_H

// The common run-time library in one include.
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gndatetime.h"
#include "platform/ncmn/gndecimal.h"
#include "platform/ncmn/gnlclst.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/gnstring.h"
#include "platform/ncmn/lclocale.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

#endif
