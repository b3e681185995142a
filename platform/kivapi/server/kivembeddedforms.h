#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/kivapi/kivrec_core.h"

// What an embedded server keeps of its forms. So far a form holds what the view calls need:
// its views and the label of its default view; the form calls answer only those parts and
// refuse every other part they are asked for.

// Message numbers of the form and view calls.
enum : int32_t {
    KIV_EMBEDDED_MSG_NO_FORM = 303,          // no form of that name
    KIV_EMBEDDED_MSG_NO_VIEW = 388,          // no view of that id in the form
    KIV_EMBEDDED_MSG_VIEW_EXISTS = 389,      // a view of that id exists already
    KIV_EMBEDDED_MSG_NOT_KEPT = 8012,        // a form part or property kind the server does not keep
};

// A property of the server's model: an id and a value of a kind that views carry.
struct CKivEmbeddedProp
{
    uint32_t id = 0;
    uint32_t dataType = 0;
    int32_t number = 0; // the kinds held in the value record's 32-bit word
    double real = 0;
    std::string text;   // character kinds
    std::vector<KivCoordStruct> coords;
    uint32_t byteType = 0;
    std::vector<unsigned char> bytes;
};

struct CKivEmbeddedView
{
    uint32_t id = 0;
    std::string name;
    std::string locale;
    uint32_t type = 1;
    int32_t timestamp = 0;
    std::vector<CKivEmbeddedProp> props;
};

struct CKivEmbeddedForm
{
    std::string name;
    std::string defaultViewLabel;
    std::vector<CKivEmbeddedView> views; // in the order they were made
};

// The forms of one server. The members take the directory's lock.
class CKivEmbeddedForms
{
public:
    // Makes an empty form in place of any of the same name.
    void AddForm(const std::string& name);
    bool HasForm(const std::string& name) const;
    std::string GetDefaultViewLabel(const std::string& form) const;
    std::vector<CKivEmbeddedView> GetViews(const std::string& form) const;

    // For the calls, which hold the lock already: the form, null when none.
    CKivEmbeddedForm* Find(const std::string& name);

private:
    std::map<std::string, CKivEmbeddedForm> m_forms;
};

// The properties of an API list; false when one holds a kind the server does not keep
// (attachments, currencies).
bool KivEmbeddedReadProps(const KivPropList* list, std::vector<CKivEmbeddedProp>& out);

// Builds an API property list of API blocks; false when memory runs out (the list is then
// empty).
bool KivEmbeddedPutProps(const std::vector<CKivEmbeddedProp>& props, KivPropList* out);
