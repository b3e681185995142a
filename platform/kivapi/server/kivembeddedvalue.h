#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_values.h"

// The values of an embedded server's model: every data type of the client API's value record
// with its whole payload, kept in standard strings and containers. Session variables and
// options, server information, properties, entries, defaults and object values all keep their
// values so.

inline bool operator==(const KivCoordStruct& a, const KivCoordStruct& b)
{
    return a.x == b.x && a.y == b.y;
}

// An attachment: its name, sizes and location type, and the path, which holds the bytes
// themselves when they travel inline (location type 2 with their count in reserved). A null
// text of the record stays null.
struct CKivEmbeddedAttachment
{
    std::optional<std::string> name{};
    int32_t origSize = 0;
    int32_t compSize = 0;
    int32_t locType = 0;
    std::optional<std::string> filePath{};
    uint32_t reserved = 0;

    bool operator==(const CKivEmbeddedAttachment&) const = default;
};

// A value: a client API data type code with its payload. Kinds the server has no use for
// beyond keeping them (keywords, enumerations, times, ...) keep the record's 32-bit word.
struct CKivEmbeddedValue
{
    uint32_t dataType = 0; // 0: null
    int32_t number = 0;    // the kinds held in the 32-bit word; a currency's conversion date
    std::string text{};    // the character kinds and decimals; a currency's amount
    double real = 0;
    std::vector<KivCoordStruct> coords{};
    uint32_t byteType = 0;
    std::vector<unsigned char> bytes{};
    std::string currencyCode{};
    std::vector<std::pair<std::string, std::string>> functional{}; // a currency's amounts: amount, code
    CKivEmbeddedAttachment attachment{};

    static CKivEmbeddedValue Integer(int32_t value);
    static CKivEmbeddedValue Text(std::string value);

    bool operator==(const CKivEmbeddedValue&) const = default;
};

// A value kept under an id: a property, or an entry's value of a field (the field's id).
struct CKivEmbeddedProp : CKivEmbeddedValue
{
    uint32_t id = 0;

    bool operator==(const CKivEmbeddedProp&) const = default;
};

// The rows that the server answers for one SQL statement.
using CKivEmbeddedSqlRows = std::vector<std::vector<CKivEmbeddedValue>>;

// The two converters between value records and the model. A record's whole payload comes in
// (a character kind with a null text is the null value); a record goes out made of API blocks,
// or, when memory runs out, the answer is false and the record empty.
void KivEmbeddedReadValue(const KivValueStruct& record, CKivEmbeddedValue& out);
bool KivEmbeddedPutValue(const CKivEmbeddedValue& value, KivValueStruct& out);

// The properties of an API list (none for a null list), and a list of API blocks (false, the
// list empty, when memory runs out).
std::vector<CKivEmbeddedProp> KivEmbeddedReadProps(const KivPropList* list);
bool KivEmbeddedPutProps(const std::vector<CKivEmbeddedProp>& props, KivPropList& out);
