/*
 * Checks the static conversions of CServerUtil between its type numbers, their words, mask bits
 * and two sets of outside codes, and then how an instance keeps a mask of types. The conversions
 * run over one table, and a row's code is mapped back as well, because several types share a code
 * and the way back is then closed. The mask tests call SetObjectTypes and read the result through
 * HasObjectType and GetObjectList, without any server.
 */
#include "picker/serverutil.h"

#include <string>

#include <gtest/gtest.h>

namespace serverutil_test {

using Type = CServerUtil::OBJECT_TYPE;

Type AsType(int value)
{
    return static_cast<Type>(value);
}

// Every attribute of one value of the type enumeration.
struct CTypeRow
{
    int type;
    const char* word;
    // The bit is 1 shifted by the type number for types 0 to 13, so type 9 has 0x200. Type 255
    // breaks the pattern and takes the next free bit, 0x4000. A value that is no type has no bit.
    int bit;
    unsigned kivCode;
    // In each row with a code, this is the plain code with 0x40000000 added: 30 is 0x1E and
    // becomes 0x4000001E.
    unsigned xmlCode;
    // What the reverse maps give for the codes: the type itself, or NO_OBJECT_TYPE.
    bool mapsBack;
};

const CTypeRow kTypeRows[] = {
    {0, "Form", 0x1, 1, 0x40000001, true},
    {1, "Form Data", 0x2, 30, 0x4000001E, true},
    {2, "Active Link", 0x4, 6, 0x40000006, true},
    {3, "Filter", 0x8, 5, 0x40000005, true},
    {4, "Escalation", 0x10, 9, 0x40000009, true},
    {5, "Active Link Guide", 0x20, 12, 0x4000000C, false},
    {6, "Filter Guide", 0x40, 12, 0x4000000C, false},
    {7, "Application", 0x80, 12, 0x4000000C, false},
    {8, "PackingList", 0x100, 12, 0x4000000C, false},
    {9, "Menu", 0x200, 8, 0x40000008, true},
    {10, "Group", 0x400, 0, 0, false},
    {11, "DistMap", 0x800, 10, 0x4000000A, true},
    {12, "DistPool", 0x1000, 13, 0x4000000D, true},
    {13, "Web Service", 0x2000, 12, 0x4000000C, false},
    {255, "Server Object Extension", 0x4000, 0, 0, false},
    // Values that are no type.
    {14, "Unknown", 0, 0, 0, false},
    {254, "Unknown", 0, 0, 0, false},
    {256, "Unknown", 0, 0, 0, false},
    {-1, "Unknown", 0, 0, 0, false},
    {4095, "Unknown", 0, 0, 0, false},
};

TEST(ServerUtilTypes, EachTypeHasItsWordBitAndCodes)
{
    for (const CTypeRow& row : kTypeRows) {
        SCOPED_TRACE(row.type);
        const Type type = AsType(row.type);
        EXPECT_STREQ(CServerUtil::TypeToCharStr(type), row.word);
        EXPECT_EQ(CServerUtil::MapTypetoSpecifiedType(type), row.bit);
        EXPECT_EQ(CServerUtil::MapToKivType(type), row.kivCode);
        EXPECT_EQ(CServerUtil::MapToXMLKivType(type), row.xmlCode);
        // A code of 0 means that the type has none, so there is nothing to map back. Code 12
        // belongs to five types and must give NO_OBJECT_TYPE instead of picking one of them.
        if (row.kivCode != 0) {
            const Type back = row.mapsBack ? type : CServerUtil::NO_OBJECT_TYPE;
            EXPECT_EQ(CServerUtil::MapFromKivType(row.kivCode), back);
            EXPECT_EQ(CServerUtil::MapFromXMLKivType(row.xmlCode), back);
        }
    }
}

TEST(ServerUtilTypes, CodesOfNoSingleTypeMapToNoType)
{
    // Both maps get the same codes, so each entry must fail in both: 12 and 0x4000000C are the
    // shared code in its two forms, and 0x80000001 carries a high bit other than the one of the
    // XML codes.
    for (unsigned code : {0u, 12u, 2u, 7u, 11u, 31u, 0x40000000u, 0x4000000Cu, 0x80000001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(CServerUtil::MapFromKivType(code), CServerUtil::NO_OBJECT_TYPE);
        EXPECT_EQ(CServerUtil::MapFromXMLKivType(code), CServerUtil::NO_OBJECT_TYPE);
    }
    // A plain code is no XML code, and an XML code no plain one.
    EXPECT_EQ(CServerUtil::MapFromXMLKivType(1), CServerUtil::NO_OBJECT_TYPE);
    EXPECT_EQ(CServerUtil::MapFromKivType(0x40000001), CServerUtil::NO_OBJECT_TYPE);
}

TEST(ServerUtilTypes, MaskMembershipFollowsTheBitsAndTheAllTypesMask)
{
    struct CRow
    {
        unsigned mask;
        std::string present; // one character per probed type: 1 present, 0 absent
    };
    // The fourth character onward probes the edges: 14 and 254 lie just outside the types, 20 is
    // an index past the bits, and 255 is the one high number that counts. Mask 0x2003 has bits 0,
    // 1 and 13 and so gives 1110000000.
    const int probed[] = {0, 1, 13, 14, 20, 254, 255, 256, -1, 4095};
    const CRow rows[] = {
        {CServerUtil::ALL_OBJECT_TYPES, "1110001000"},
        {0x4000, "0000001000"},
        {0x8000, "0000000000"},
        {0x2003, "1110000000"},
        {0, "0000000000"},
        // Bits of no type do not make a mask hold all types.
        {0xFFFFFFFF, "1110001000"},
    };
    for (const CRow& row : rows) {
        CServerUtil catalogue;
        catalogue.SetObjectTypes(row.mask);
        std::string present;
        for (int type : probed) {
            present += catalogue.HasObjectType(type) ? '1' : '0';
        }
        EXPECT_EQ(present, row.present) << std::hex << row.mask;
    }
}

TEST(ServerUtilTypes, SetObjectTypesKeepsOnlyTheBitsOfTypes)
{
    CServerUtil catalogue;
    EXPECT_EQ(catalogue.SetObjectTypes(CServerUtil::ALL_OBJECT_TYPES), 0);
    // 0x7FFF: every type is held, yet the stored mask is not the all-types mask.
    for (int type = 0; type < 14; ++type) {
        EXPECT_TRUE(catalogue.HasObjectType(type));
        EXPECT_NE(catalogue.GetObjectList(AsType(type)), nullptr);
    }
    EXPECT_TRUE(catalogue.HasObjectType(255));
    EXPECT_FALSE(catalogue.HasObjectType(20));
    EXPECT_EQ(catalogue.GetTotalObjectTypeCount(), 14);

    // The new mask replaces the old one: 0x8000 belongs to no type and is dropped, 0x10 leaves
    // type 4 alone, and the filter list held a moment ago is gone.
    EXPECT_EQ(catalogue.SetObjectTypes(0x8000 | 0x10), 0);
    EXPECT_TRUE(catalogue.HasObjectType(CServerUtil::ESCALATION));
    EXPECT_EQ(catalogue.GetObjectList(CServerUtil::FILTER), nullptr);
    EXPECT_FALSE(catalogue.HasObjectType(CServerUtil::SERVER_OBJECT_EXTENSION));

    // With no bit of a type left the catalogue ends up empty, type 4 of the previous call
    // included.
    catalogue.SetObjectTypes(0x8000);
    for (int type : {0, 4, 13, 255}) {
        EXPECT_FALSE(catalogue.HasObjectType(type));
    }
}

} // namespace serverutil_test
