#pragma once

// The kinds of server object that packing lists sort their members into and that the object
// picker and the related-objects search handle; the picker knows them as
// CServerUtil::OBJECT_TYPE. The values are fixed: hosts store and exchange them.
namespace KivObjectType {

enum OBJECT_TYPE : int {
    FORM = 0,
    FORM_DATA = 1,
    ACTIVE_LINK = 2,
    FILTER = 3,
    ESCALATION = 4,
    ACTIVE_LINK_GUIDE = 5,
    FILTER_GUIDE = 6,
    APPLICATION = 7,
    PACKING_LIST = 8,
    MENU = 9,
    GROUP = 10,
    DIST_MAP = 11,
    DIST_POOL = 12,
    WEB_SERVICE = 13,
    // The class of the kinds that a host adds of its own, each under a number of its own.
    SERVER_OBJECT_EXTENSION = 255,
    NO_OBJECT_TYPE = 4095,
};

// The fixed kinds are the values from 0 to this less one.
constexpr int kFixedCount = 14;

} // namespace KivObjectType
