// The server connection's reads of the values that a server keeps for objects.

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvalue.h"
#include "objectmodel/values/kvfvaluelist.h"
#include "platform/kivapi/kivcalls_objvalue.h"
#include "platform/ncmn/osutil.h"

bool CKivServer::GetObjectValue(const KivObjectValueKey* key, CKivValueStruct& out, uint32_t* timestamp,
    CKivStatusList* status, bool wantValue)
{
    if (GetInfo140Flag() == 0) {
        return false;
    }
    OSKeepAwake awake(1);
    CKivApiStatus apiStatus;
    CKivApiResult<KivValueStruct, ClientApiFreeValue> value;
    int32_t code = 0;
    {
        CKivApiTimer timer;
        code = ClientApiGetObjectValue(&m_control, key, wantValue ? value.Get() : nullptr, timestamp,
            apiStatus.Get());
    }
    KivTakeApiStatus(status, *apiStatus);
    if (wantValue) {
        out.SetFromApiValue(value.Get());
        if (out.GetDataType() == KIV_DATA_TYPE_NULL) {
            return false;
        }
    }
    return code < 2;
}

bool CKivServer::GetObjectValueList(const KivObjectValueKeyList* keys, CKivValueList& out,
    KivTimestampList* timestamps, CKivStatusList* status, bool wantValues)
{
    if (GetInfo140Flag() == 0) {
        return false;
    }
    OSKeepAwake awake(1);
    CKivApiStatus apiStatus;
    CKivApiResult<KivValueList, ClientApiFreeValueList> values;
    int32_t code = 0;
    {
        CKivApiTimer timer;
        code = ClientApiGetObjectValueList(&m_control, keys, wantValues ? values.Get() : nullptr, timestamps,
            apiStatus.Get());
    }
    KivTakeApiStatus(status, *apiStatus);
    if (wantValues) {
        out.SetFromApiList(values.Get());
    }
    return code < 2;
}
