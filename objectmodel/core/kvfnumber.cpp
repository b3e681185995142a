#include "objectmodel/core/kvfnumber.h"

#include "platform/kivapi/kivrec_values.h"

bool KivIsNumberType(uint32_t dataType)
{
    switch (dataType) {
    case KIV_DATA_TYPE_KEYWORD:
    case KIV_DATA_TYPE_INTEGER:
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_TIME:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_DATE:
    case KIV_DATA_TYPE_TIME_OF_DAY:
    case KIV_DATA_TYPE_ULONG:
        return true;
    default:
        return false;
    }
}
