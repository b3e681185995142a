// Definition export: the server writes the definition text of an object into a file that the
// connection opened; two of the three kinds then end the file with the checksum trailer.

#include "objectmodel/server/kivserver_export.h"

#include <cstdio>

#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/server/kivworkflowlock.h"
#include "platform/kivapi/kivcalls_command.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

bool CKivServerExportPart::ExportDefinitions(uint32_t itemType, const CKivNameType& name, const CKivNameType* secondName,
    const CGNString& path, CKivStatusList* status, bool append, bool header, bool checksum)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    KivExportItem item{};
    item.itemType = itemType;
    mbstrncpy(item.name, name.GetName(), KIV_NAME_SIZE - 1);
    const KivExportList objects{1, &item};
    char second[KIV_NAME_SIZE] = {};
    if (secondName != nullptr) {
        mbstrncpy(second, secondName->GetName(), KIV_NAME_SIZE - 1);
    }
    // Exported with a trailer again, a file keeps only the trailer that covers it all.
    if (checksum && append) {
        // A trailer that cannot be cut stays inside; the new trailer still ends the file.
        static_cast<void>(server.RemoveChecksumTrailer(path.CStr()));
    }
    FILE* file = std::fopen(path.CStr(), append ? "a" : "w");
    if (file == nullptr) {
        return false;
    }
    if (header && !append) {
        std::fprintf(file, "#&%s %s\n", server.m_info.aliasName2.CStr(), server.GetUser());
    }
    CKivWorkFlowLock lock;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiExportDefinitions(&server.m_control, &objects, secondName != nullptr ? second : nullptr, 1,
            lock.GetApi(), file, apiStatus);
    });
    // Text the stream could not write out is a failed export; a refused one gets no trailer.
    const bool written = std::fclose(file) == 0 && code < 2;
    return written && (!checksum || server.AppendDefinitionChecksum(path.CStr()));
}

bool CKivServerExportPart::ExportDefinitionsA(const CKivNameType& name, const CGNString& path, CKivStatusList* status, bool append)
{
    return ExportDefinitions(KIV_EXPORT_FORM, name, nullptr, path, status, append, true, false);
}

bool CKivServerExportPart::ExportDefinitionsB(const CKivNameType& name, const CKivNameType& secondName, const CGNString& path,
    CKivStatusList* status, bool append)
{
    return ExportDefinitions(KIV_EXPORT_FORM_VIEW, name, &secondName, path, status, append, false, true);
}

bool CKivServerExportPart::ExportDefinitionsC(const CKivNameType& name, const CGNString& path, CKivStatusList* status, bool append)
{
    return ExportDefinitions(KIV_EXPORT_FORM_AND_VIEWS, name, nullptr, path, status, append, false, true);
}
