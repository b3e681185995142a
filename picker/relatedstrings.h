#pragma once

#include "platform/mfc/afxstring.h"
#include "platform/win32/wintypes.h"

// The strings of the related-objects search: progress texts (with the object's name for
// "%s"), the plural object words of the part messages, and the search's own error. The ids and
// names are those of the library's resources.
enum : UINT {
    IDS_GETTING_RELATED = 3107,
    IDS_RELATED_ACTIVE_LINK = 3108,
    IDS_RELATED_FORM = 3109,
    IDS_RELATED_FILTER = 3110,
    IDS_RELATED_ESCALATION = 3111,
    IDS_RELATED_DIST_MAPPING = 3112,
    IDS_FIND_RELATED_ERROR = 3114,
    IDS_SEARCHING_FOR = 3115,
    IDS_PART_ACTIVE_LINKS = 3116,
    IDS_PART_FILTERS = 3117,
    IDS_PART_ESCALATIONS = 3118,
    IDS_PART_DIST_MAPPINGS = 3119,
    IDS_PART_MENUS = 3121,
    IDS_PART_ACTIVE_LINK_GUIDES = 3133,
    IDS_RELATED_APPLICATION = 3134,
    IDS_RELATED_ACTIVE_LINK_GUIDE = 3135,
    IDS_RELATED_FILTER_GUIDE = 3136,
    IDS_RELATED_PACKING_LIST = 3137,
    IDS_PART_FILTER_GUIDES = 3157,
    IDS_PART_WEB_SERVICES = 50167,
    IDS_RELATED_WEB_SERVICE = 50168,
};

// The string of the id from the resources; the library's own text of it when no resource
// module holds it, and empty for an id the search does not use.
CString LoadRelatedString(UINT id);
