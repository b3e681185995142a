#pragma once

#include <sstream>
#include <string>

#include "objectmodel/definitions/kvfrule.h"
#include "tests/support/actionrecords.h"

// Everything an active link carries that a server keeps, as text, so that round trips compare
// member by member. A missing change diary reads as an empty one.
inline std::string DescribeActiveLink(CKivActiveLink& link)
{
    std::ostringstream out;
    out << "name " << link.GetName() << "\norder " << link.GetOrder() << "\nmask " << link.GetExecuteMask()
        << "\nenable " << link.GetEnable() << "\nfocus " << link.GetFocusFieldId() << "\ncontrol "
        << link.GetControlFieldId() << "\nerror handler " << link.GetErrorHandlerOption() << " "
        << link.GetErrorHandlerName() << "\nconnect " << link.GetConnectType() << "\nforms";
    for (int i = 0; i < link.GetFormCount(); ++i) {
        out << " " << link.GetFormNames()[i];
    }
    out << "\ngroups";
    for (int i = 0; i < link.GetGroupList().GetCount(); ++i) {
        out << " " << link.GetGroupList().GetAt(i)->GetId();
    }
    CGNString qualifier;
    // The fuzz targets share this description, so a failure shows in the text.
    if (!link.GetQualifier().EncodeText(qualifier))
        qualifier = "(not encoded)";
    out << "\nqualifier " << qualifier.CStr();
    for (CKivActionList* list : {&link.GetIfActions(), &link.GetElseActions()}) {
        out << "\nactions";
        for (int i = 0; i < list->GetCount(); ++i) {
            KivActiveLinkAction record{};
            out << "\n  "
                << (list->GetAt(i)->ExportToActiveLinkApi(&record) ? actionrecords::Describe(record) : "(no record)");
        }
    }
    const char* diary = link.GetObjectInfo().GetChangeDiary();
    out << "\nhelp " << link.GetText().CStr() << "\nowner " << link.GetObjectInfo().GetOwner() << "\ndiary "
        << (diary != nullptr ? diary : "");
    CGNString props;
    link.GetProperties().GetText(props);
    out << "\nproperties " << link.GetProperties().GetCount() << " " << props.CStr();
    return out.str();
}
