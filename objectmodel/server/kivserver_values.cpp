// The server connection's reads of the values that a server keeps for objects.

#include "objectmodel/server/kivserver_values.h"

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvalue.h"
#include "objectmodel/values/kvfvaluelist.h"
#include "platform/kivapi/kivcalls_objvalue.h"
#include "platform/ncmn/osutil.h"

bool CKivServerValuesPart::GetObjectValue(const KivObjectValueKey* key, CKivValueStruct& out, uint32_t* timestamp,
    CKivStatusList* status, bool wantValue)
{
    // The server object is reached through the base part because this class has no data of its
    // own; the control record passed to the API belongs to it.
    CKivServer& server = KivServerOf(*this);
    if (server.GetInfo140Flag() == 0) {
        return false;
    }
    OSKeepAwake awake(1);
    CKivApiResult<KivValueStruct, ClientApiFreeValue> value;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetObjectValue(&server.m_control, key, wantValue ? value.Get() : nullptr, timestamp, apiStatus);
    });
    // out is filled before the return code is looked at, so a null value answers false whatever
    // the code was. With wantValue false the API gets a null pointer and out stays untouched.
    if (wantValue) {
        out.SetFromApiValue(value.Get());
        if (out.GetDataType() == KIV_DATA_TYPE_NULL) {
            return false;
        }
    }
    // Return codes 0 and 1 both count as success; 2 and above answer false, with the details in
    // status.
    return code < 2;
}

bool CKivServerValuesPart::GetObjectValueList(const KivObjectValueKeyList* keys, CKivValueList& out,
    KivTimestampList* timestamps, CKivStatusList* status, bool wantValues)
{
    CKivServer& server = KivServerOf(*this);
    if (server.GetInfo140Flag() == 0) {
        return false;
    }
    OSKeepAwake awake(1);
    CKivApiResult<KivValueList, ClientApiFreeValueList> values;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetObjectValueList(&server.m_control, keys, wantValues ? values.Get() : nullptr, timestamps, apiStatus);
    });
    // A list that could not be taken over whole is freed, so the caller gets no partial list, and
    // KivAnswerNotKept supplies the answer in place of the call's own code.
    if (wantValues && !out.AssignFromApi(values.Get())) {
        out.Free();
        return KivAnswerNotKept(status);
    }
    return code < 2;
}
