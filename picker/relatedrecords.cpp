/*
 * Gives the search's work records their start, their names and their reset. Each SetName goes
 * through one helper that rewrites the whole name array, while the Clear functions end the name at
 * its first byte and free the lists, so that a record can be filled again.
 */
#include "picker/relatedrecords.h"

#include <cstring>

#include "platform/ncmn/mbstring.h"

namespace {

void SetRecordName(char (&target)[KIV_NAME_SIZE], const char* name)
{
    // Zeroing the whole array and then copying at most one byte less than its size keeps a
    // terminating zero for a name of full length; a null name leaves an empty one.
    std::memset(target, 0, sizeof target);
    if (name != nullptr) {
        mbstrncpy(target, name, sizeof target - 1);
    }
}

} // namespace

ActiveLinkStructREL::ActiveLinkStructREL()
    : name{}
{
}

void ActiveLinkStructREL::SetName(const char* objectName)
{
    SetRecordName(name, objectName);
}

FilterStructREL::FilterStructREL()
    : name{}
{
}

void FilterStructREL::SetName(const char* objectName)
{
    SetRecordName(name, objectName);
}

EscalationStructREL::EscalationStructREL()
    : name{}
{
}

void EscalationStructREL::SetName(const char* objectName)
{
    SetRecordName(name, objectName);
}

FormStructREL::FormStructREL()
    : name{}
    , isJoin(false)
{
}

void FormStructREL::SetName(const char* objectName)
{
    SetRecordName(name, objectName);
}

void ClearActiveLinkREL(ActiveLinkStructREL& record)
{
    record.name[0] = 0;
    record.forms.Free(true);
    record.ifActions.Free(true);
    record.elseActions.Free(true);
}

void ClearFilterREL(FilterStructREL& record)
{
    record.name[0] = 0;
    record.forms.Free(true);
    record.ifActions.Free(true);
    record.elseActions.Free(true);
}

void ClearFormListREL(EscalationStructREL& record)
{
    record.name[0] = 0;
    record.forms.Free(true);
}

void ClearFormREL(FormStructREL& record)
{
    record.name[0] = 0;
    record.isJoin = false;
    record.memberA.SetName("");
    record.memberB.SetName("");
    record.forms.Free(true);
    record.statusText.Empty();
}
