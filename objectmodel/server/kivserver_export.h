#pragma once

#include <cstdint>

class CGNString;
class CKivNameType;
class CKivStatusList;

// Definition export into files. A part of the connection (kivserver_export.cpp): CKivServer
// derives from it, and it holds no data, so that the connection still begins with its control
// record.
class CKivServerExportPart
{
public:
    // The server writes the object's definition text into the file at path (made anew, or
    // added to with append); the call's status replaces the caller's list. False when the
    // file cannot be opened (status untouched), the export is refused, the file cannot be
    // written out, or its trailer cannot be added.
    // A form, after a header line "#&<alias name 2> <user>" when the file is made anew; no
    // trailer.
    [[nodiscard]] bool ExportDefinitionsA(const CKivNameType& name, const CGNString& path, CKivStatusList* status, bool append);
    // The form's view of the second name, with a trailer.
    [[nodiscard]] bool ExportDefinitionsB(const CKivNameType& name, const CKivNameType& secondName, const CGNString& path,
        CKivStatusList* status, bool append);
    // The form with all its views, with a trailer.
    [[nodiscard]] bool ExportDefinitionsC(const CKivNameType& name, const CGNString& path, CKivStatusList* status, bool append);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerExportPart() = default;
    CKivServerExportPart(const CKivServerExportPart&) = default;
    CKivServerExportPart& operator=(const CKivServerExportPart&) = default;
    ~CKivServerExportPart() = default;

private:
    [[nodiscard]] bool ExportDefinitions(uint32_t itemType, const CKivNameType& name, const CKivNameType* secondName,
        const CGNString& path, CKivStatusList* status, bool append, bool header, bool checksum);
};
