#pragma once

#include <cstdint>

class CGNString;

// The configuration page of a web application. A part of the connection
// (kivserver_configpage.cpp): CKivServer derives from it, and it holds no data, so that the
// connection still begins with its control record.
class CKivServerConfigPagePart
{
public:
    // The value of the configuration page of the application at url (kivconfigpage.h); empty
    // on any failure.
    static CGNString FetchConfigPage(const CGNString& url);
    // The value in the first block of the reply of an open request; empty when it has none.
    static CGNString ParseConfigPage(void* request);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerConfigPagePart() = default;
    CKivServerConfigPagePart(const CKivServerConfigPagePart&) = default;
    CKivServerConfigPagePart& operator=(const CKivServerConfigPagePart&) = default;
    ~CKivServerConfigPagePart() = default;
};
