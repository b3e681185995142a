#pragma once

#include <cstdint>

class CKivStatusList;
class CKivValueList;
class CKivValueStruct;
struct KivObjectValueKey;
struct KivObjectValueKeyList;
struct KivTimestampList;

// Values the server keeps for objects. A part of the connection (kivserver_values.cpp): CKivServer
// derives from it, and it holds no data, so that the connection still begins with its control
// record.
class CKivServerValuesPart
{
public:
    // Both answer false without a call, leaving everything as it was, when the server keeps
    // no object values (KIV_SERVER_INFO_OBJECT_VALUES is 0); otherwise the call's status replaces the caller's
    // list. The value of the key into out, when wanted; false when the server has none for
    // the key (the null value).
    [[nodiscard]] bool GetObjectValue(const KivObjectValueKey* key, CKivValueStruct& out, uint32_t* timestamp,
        CKivStatusList* status, bool wantValue);
    // One value per key into out, when wanted (a null entry for a key without one), and the
    // times into the caller's list, which the caller frees with ClientApiFreeTimestampList.
    [[nodiscard]] bool GetObjectValueList(const KivObjectValueKeyList* keys, CKivValueList& out,
        KivTimestampList* timestamps, CKivStatusList* status, bool wantValues);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerValuesPart() = default;
    CKivServerValuesPart(const CKivServerValuesPart&) = default;
    CKivServerValuesPart& operator=(const CKivServerValuesPart&) = default;
    ~CKivServerValuesPart() = default;
};
