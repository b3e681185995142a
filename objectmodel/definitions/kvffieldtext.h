#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ncmn/gnstring.h"

class CKivBaseField;
class CKivPropStore;
class CKivServer;
class CKivStatusList;
class CKivTextCursor;

// Reading fields from definition text.

// Makes the field of the "field {" block at the cursor: the class of the block's data type,
// then the block's lines. Null for a block whose data type no kind has (status 194, the cursor
// unchanged) or that does not read (the cursor where the reading stopped). On success the
// cursor stands on the block's "}" line. The caller owns the field.
CKivBaseField* ReadFieldDefinition(char** cursor, CKivServer* server, int flag, CKivStatusList* status = nullptr);
// The same at a cursor, which has failed when the block does not read.
CKivBaseField* ReadFieldDefinition(CKivTextCursor& cursor, CKivServer* server, int flag,
                                   CKivStatusList* status = nullptr);
// The same for a reader that has looked the block's kind up already (FieldKindFromDefinition).
CKivBaseField* ReadFieldDefinitionOfKind(CKivTextCursor& cursor, int32_t kind, CKivServer* server, int flag,
                                         CKivStatusList* status);
// The same, with where the block's first display line begins (CKivBaseField::ReadDefinitionBlock).
CKivBaseField* ReadFieldDefinitionOfKind(CKivTextCursor& cursor, int32_t kind, CKivServer* server, int flag,
                                         CKivStatusList* status, std::size_t& displayStart);
// The same, reading the display lines into store on the way (CKivBaseField::ReadDefinitionBlock).
CKivBaseField* ReadFieldDefinitionOfKind(CKivTextCursor& cursor, int32_t kind, CKivServer* server, int flag,
                                         CKivStatusList* status, std::size_t& displayStart, CKivPropStore* store,
                                         bool& displayRead);

// The kind named by the first data type line of the block at the cursor; 0 without one.
int32_t FieldKindFromDefinition(const char** cursor);
int32_t FieldKindFromDefinition(const CKivTextCursor& cursor);
