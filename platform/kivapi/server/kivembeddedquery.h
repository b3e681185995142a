#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedforms.h"

// How an embedded server finds entries: the order of two values, the LIKE pattern matcher,
// the qualifier evaluator, and the query that filters a form's entries, sorts them and cuts
// them to a window.

// The entry's value of the field; a null value when it holds none.
CKivEmbeddedProp KivEmbeddedValueOf(const CKivEmbeddedEntry& entry, uint32_t fieldId);

// The form's field of the id; null when it has none.
const CKivEmbeddedField* KivEmbeddedFindField(const CKivEmbeddedForm& form, uint32_t id);

// True when the form has a field of the id; else the reply says that it has none.
bool KivEmbeddedCheckField(const CKivEmbeddedForm& form, uint32_t id, CKivEmbeddedReply& reply);

// The order of two values (-1, 0, 1): 0 for two nulls; none when they cannot be compared (a
// null and a value, a text and a number). Texts compare by their bytes; decimals compare
// exactly with each other and with the integer kinds.
std::optional<int> KivEmbeddedCompare(const CKivEmbeddedProp& a, const CKivEmbeddedProp& b);

// The LIKE match, by the common run-time's matcher (mblike), so that the server and the
// library agree on every pattern.
bool KivEmbeddedLike(const char* text, const char* pattern);

struct CKivEmbeddedQuery
{
    const KivQualifierStruct* qualifier; // null: every entry
    const KivSortList* sort;             // null: the order the entries were made in
    uint32_t first;                      // the first match of the window
    uint32_t maximum;                    // 0: no limit
};

// The matching entries, sorted and cut to the window; matches is the count before the cut.
// False, with the reply saying why, for a qualifier part or a sort field that the server
// cannot evaluate.
bool KivEmbeddedRunQuery(const CKivEmbeddedForm& form, const CKivEmbeddedQuery& query,
    std::vector<const CKivEmbeddedEntry*>& out, uint32_t& matches, CKivEmbeddedReply& reply);
