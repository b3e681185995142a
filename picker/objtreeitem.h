#pragma once

#include "platform/ncmn/gnstring.h"
#include "platform/win32/wintypes.h"

// The record behind each node of the object picker's trees: the object type (a fixed type or a
// host's extension type), whether the node is a type node above objects, and the name that an
// object had on the server before the user edited its label.
class CObjTreeItem
{
public:
    // NO_OBJECT_TYPE, a type node, no name.
    CObjTreeItem();

    void Init(ULONG type, int isParent);
    ULONG GetObjectType() const { return m_type; }
    int isParentNode() const { return m_isParent; }
    // The client API code of the item's type (CServerUtil::MapToKivType).
    unsigned MapToKivType() const;

    void SetOrigString(const char* name);
    void GetOrigString(CGNString& out) const;

private:
    ULONG m_type;
    int m_isParent;
    CGNString m_origName;
};
