#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/ncmn/gnstring.h"

class CKivServer;
class CKivServerList;

// The process-wide source of message texts. Numbers that a server may know are asked of a
// server when one is set; every other number, and every number the server does not answer,
// comes from the local texts. Any thread may ask for texts and change the setting.
class CKivMessageCatalog
{
public:
    static CKivMessageCatalog* Instance();

    CKivMessageCatalog(const CKivMessageCatalog&) = delete;
    CKivMessageCatalog& operator=(const CKivMessageCatalog&) = delete;

    // Neither is owned. Without either, every text is local. A connection or list must
    // outlive its setting: set another (or null) before deleting it. A change waits for a
    // text being read through the old setting, and texts are read through the setting one
    // at a time, so the connections need not be shared safely between threads.
    void SetServer(CKivServer* server);
    void SetServerList(CKivServerList* servers);
    CKivServer* GetServer() const;
    CKivServerList* GetServerList() const;

    // The text of a message number into out (emptied first). Nonzero when a text was found;
    // an empty out means none.
    int GetMessageText(CGNString& out, int32_t number);

    // Whether a server may hold the text of the number.
    static bool IsServerNumber(int32_t number);

    // Fills a message text in place: each "%s", from the left, takes the next argument;
    // nothing else in the text has a meaning. Texts from a catalogue or a server are never
    // used as a printf format.
    static void FillArguments(CGNString& text, const std::vector<const char*>& arguments);

protected:
    CKivMessageCatalog();
    virtual ~CKivMessageCatalog();

    // Asks the set server (or the first server of the set list that keeps object values)
    // for the text, kept as the object value of the message; false when there is no such
    // server or it has no text for the number (kvfmessagecatalogserver.cpp). Runs under the
    // catalogue's lock; a text that the read itself asks for is local.
    [[nodiscard]] virtual bool ReadServerText(CGNString& out, int32_t number);

private:
    mutable std::mutex m_lock; // the setting, and the read of a text through it
    CKivServer* m_server;
    CKivServerList* m_serverList;
};
