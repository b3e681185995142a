#pragma once

#include <cstdint>

class CKivNameType;

// Single server-information items. A part of the connection (kivserver_info.cpp): CKivServer
// derives from it, and it holds no data, so that the connection still begins with its control
// record.
class CKivServerInfoPart
{
public:
    // Single server-information items. A failed read leaves the names as they were;
    // KIV_SERVER_INFO_DIST_POOL_FORM of a server before version 5 that cannot give it reads
    // as "Distributed Pool".
    [[nodiscard]] bool GetServerInfoName(int32_t item, CKivNameType& out);
    // KIV_SERVER_INFO_DIST_MAP_FORM, KIV_SERVER_INFO_NAME_44 and KIV_SERVER_INFO_DIST_POOL_FORM,
    // read again on every call into the members that keep them.
    const char* GetDistMappingFormName();
    const char* GetInfoItem44Name();
    const char* GetDistPoolFormName();
    // KIV_SERVER_INFO_SETTING: read once, then answered from the member, which a successful
    // write updates.
    [[nodiscard]] bool GetServerInfoItem173(uint16_t* out);
    [[nodiscard]] bool SetServerInfoItem173(uint16_t value);
    // Reads KIV_SERVER_INFO_ALIAS and KIV_SERVER_INFO_ALIAS2 into the alias names; true when
    // both came back as texts.
    [[nodiscard]] bool RefreshAliasNames();

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerInfoPart() = default;
    CKivServerInfoPart(const CKivServerInfoPart&) = default;
    CKivServerInfoPart& operator=(const CKivServerInfoPart&) = default;
    ~CKivServerInfoPart() = default;
};
