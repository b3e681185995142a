#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_values.h"

// Client API records of a server connection: the control record that every call takes
// first, server-information and server-item lists, and the container-information list.

constexpr std::size_t KIV_USER_SIZE = 255;          // 254 bytes and a terminator
constexpr std::size_t KIV_PASSWORD_SIZE = 31;       // 30 bytes and a terminator
constexpr std::size_t KIV_LOCALE_AREA_SIZE = 228;
constexpr std::size_t KIV_LOCALE_TEXT_SIZE = 16;    // the locale text at the head of the area
constexpr std::size_t KIV_AUTHENTICATION_SIZE = 2048;
constexpr std::size_t KIV_CONTAINER_NAME_SIZE = 256;

// Holds only fixed-size fields, so its layout is the same in every build.
struct CKivControlStruct
{
    int32_t sessionWord1;
    int32_t reserved;
    char user[KIV_USER_SIZE];
    char password[KIV_PASSWORD_SIZE];
    char locale[KIV_LOCALE_AREA_SIZE];
    int32_t sessionWord2;
    char authentication[KIV_AUTHENTICATION_SIZE];
    char server[KIV_SERVER_NAME_SIZE];
};

static_assert(offsetof(CKivControlStruct, sessionWord1) == 0);
static_assert(offsetof(CKivControlStruct, reserved) == 4);
static_assert(offsetof(CKivControlStruct, user) == 8);
static_assert(offsetof(CKivControlStruct, password) == 263);
static_assert(offsetof(CKivControlStruct, locale) == 294);
static_assert(offsetof(CKivControlStruct, sessionWord2) == 524);
static_assert(offsetof(CKivControlStruct, authentication) == 528);
static_assert(offsetof(CKivControlStruct, server) == 2576);
static_assert(sizeof(CKivControlStruct) == 2644);

// A counted list of unsigned 32-bit numbers: item ids of a request, container types.
struct KivUnsignedIntList
{
    uint32_t numItems;
    uint32_t* intList;
};

// One server-information item: its id and its value.
struct KivServerInfoStruct
{
    uint32_t operation;
    KivValueStruct value;
};

struct KivServerInfoList
{
    uint32_t numItems;
    KivServerInfoStruct* serverInfoList;
};

// The answer of the server-item query: one record per item asked.
struct KivServerItemList
{
    uint32_t numItems;
    KivServerInfoStruct* itemList;
};

struct KivContainerOwnerStruct
{
    uint32_t type;
    char ownerName[KIV_CONTAINER_NAME_SIZE];
};

struct KivContainerOwnerList
{
    uint32_t numItems;
    KivContainerOwnerStruct* ownerList;
};

struct KivContainerInfoStruct
{
    char name[KIV_CONTAINER_NAME_SIZE];
    uint32_t type;
    uint32_t reserved;
    KivContainerOwnerList* owners; // null when the container has no owner records
};

struct KivContainerInfoList
{
    uint32_t numItems;
    KivContainerInfoStruct* containerInfoList;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeUnsignedIntList(KivUnsignedIntList* list, bool freeStruct);
void ClientApiFreeServerInfoList(KivServerInfoList* list, bool freeStruct);
void ClientApiFreeServerItemList(KivServerItemList* list, bool freeStruct);
// Releases a container owner list, such as the one a caller builds with calloc for the
// container list call.
void ClientApiFreeContainerList(KivContainerOwnerList* list, bool freeStruct);
void ClientApiFreeContainerInfoList(KivContainerInfoList* list, bool freeStruct);
