#pragma once

#include "objectmodel/objects/kivcontainerinfo.h"
#include "objectmodel/server/kivaccesscache.h"
#include "objectmodel/server/kivnamecache.h"
#include "objectmodel/server/kivservercurrency.h"

class CKivServer;

// The caches of a connection's operations, each list beside what makes it valid. They start
// empty and invalid; a copy or an assignment of the connection makes them anew.
struct CKivServerCaches
{
    explicit CKivServerCaches(CKivServer* server);
    ~CKivServerCaches();
    CKivServerCaches(const CKivServerCaches&) = delete;
    CKivServerCaches& operator=(const CKivServerCaches&) = delete;

    // True when any of them holds a valid result.
    [[nodiscard]] bool HasValid() const;

    // The distributed-pool check, made for a login.
    bool poolCheckDone = false;
    bool poolsAvailable = false;
    CKivCacheLogin poolCheckLogin;

    // The currency codes and names, and the ratio cache bound to the server.
    CKivServerCurrency currency;

    // The name lists: kept lists by kind, form names by form type.
    CKivNameCache names;

    CKivContainerInfoList containerInfo;
    bool containerCacheValid = false;
    CKivCacheLogin containerLogin;

    // The groups and roles, for the login they were read under.
    CKivAccessCache access;
};
