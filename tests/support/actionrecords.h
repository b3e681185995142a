/*
 * Turns an active link or filter action record into one line of text that tests can compare with
 * ==. The two action overloads at the end switch on the action code and hand the matching union
 * member to the overloads above them, which work down through lists and assignments to single
 * values. Unions are read by their tag, so a member that the tag does not select stays out of the
 * text. The functions keep no state and only read the records, which stay the caller's.
 */
#pragma once

#include <sstream>
#include <string>

#include "objectmodel/core/kvfprop.h"
#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_workflow.h"

// A full description of the client API's action records, so that round trips through them
// compare everything they carry.
namespace actionrecords {

// The quotes keep a null pointer apart from real strings: null gives null, an empty string gives
// '' and the word null gives 'null'.
inline std::string Text(const char* text)
{
    return text != nullptr ? std::string("'") + text + "'" : "null";
}

// What a typed value holds, whatever its data type.
inline std::string Describe(const KivValueStruct& value)
{
    std::ostringstream out;
    // The type picks the union member but is not written itself, so an integer 5 and a real 5 both
    // read "5". Callers that need the difference write dataType in front, as the assignment and
    // COM value overloads do.
    switch (value.dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        return Text(value.u.charVal);
    case KIV_DATA_TYPE_REAL:
        out << value.u.realVal;
        break;
    case KIV_DATA_TYPE_BYTES:
        // A null list gives an empty text, while a list with no items still gives its type, such
        // as "bytes 0:".
        if (value.u.byteListVal != nullptr) {
            out << "bytes " << value.u.byteListVal->type << ":";
            for (uint32_t i = 0; i < value.u.byteListVal->numItems; ++i) {
                // The cast prints the byte as a number; streamed as it is, a character type would
                // go out as a raw character.
                out << " " << int(value.u.byteListVal->bytes[i]);
            }
        }
        break;
    case KIV_DATA_TYPE_COORDS:
        // As with bytes, null and empty differ: nothing for null, "points" for a list of none,
        // "points 1,2 3,4" for two points.
        if (value.u.coordListVal != nullptr) {
            out << "points";
            for (uint32_t i = 0; i < value.u.coordListVal->numItems; ++i) {
                out << " " << value.u.coordListVal->coords[i].x << "," << value.u.coordListVal->coords[i].y;
            }
        }
        break;
    case KIV_DATA_TYPE_ATTACH:
    // These two go through the object model's value class and take its encoded text. The braces
    // give the locals their own scope, without which the jump to the default label would cross
    // their construction and not compile.
    case KIV_DATA_TYPE_CURRENCY: {
        CKivValueStruct typed;
        typed.SetFromApiValue(&value);
        CGNString text;
        // The fuzz targets share these descriptions, so a failure shows in the text.
        if (!typed.EncodeText(text))
            return "(not encoded)";
        return text.CStr();
    }
    // Types without a case of their own, unknown ones included, are read as an integer.
    default:
        out << value.u.intVal;
        break;
    }
    return out.str();
}

inline std::string DescribeQuery(const KivQualifierStruct& query)
{
    CKivQualifierStruct qualifier;
    CGNString text;
    // The encoding runs only if the import worked, and a failure of either step gives the same
    // marker text.
    if (!qualifier.SetFromApi(&query) || !qualifier.EncodeText(text))
        return "(not encoded)";
    return text.CStr();
}

inline std::string Describe(const KivAssignStruct& assign);

// The parts are split by slashes: server, form, query, tag, the reference itself, then the two
// match options. The tag is written as well because the same number may stand for different things
// under different tags.
inline std::string Describe(const KivAssignFieldStruct& field)
{
    std::ostringstream out;
    out << field.server << "/" << field.schema << "/" << DescribeQuery(field.qualifier) << "/" << field.tag << "/";
    switch (field.tag) {
    case KIV_OPERAND_STAT_HISTORY:
        out << field.u.statHistory.enumVal << "." << field.u.statHistory.index;
        break;
    case KIV_OPERAND_CURRENCY_FIELD:
    case KIV_OPERAND_CURRENCY_TAG56:
        // A null currency reference leaves this part empty, so the text then has two slashes in a
        // row.
        if (field.u.currencyField != nullptr) {
            out << field.u.currencyField->fieldId << "." << field.u.currencyField->partTag << "."
                << field.u.currencyField->currencyCode;
        }
        break;
    default:
        out << field.u.fieldId;
        break;
    }
    // The options share the last part without a separator: 1 and 2 give "/12".
    out << "/" << field.noMatchOption << field.multiMatchOption;
    return out.str();
}

// Writes the type number, then the content that this type selects. Arithmetic operands and
// function parameters go through Describe again, so a nested expression comes out as nested
// brackets. The pointer that the type selects must be set, since it is followed directly.
inline std::string Describe(const KivAssignStruct& assign)
{
    std::ostringstream out;
    out << "kind" << assign.assignType;
    const auto& u = assign.u;
    switch (assign.assignType) {
    case KIV_ASSIGN_TYPE_VALUE:
        out << ":" << u.value.dataType << "/" << Describe(u.value);
        break;
    case KIV_ASSIGN_TYPE_FIELD:
        out << ":" << Describe(*u.field);
        break;
    case KIV_ASSIGN_TYPE_PROCESS:
        out << ":" << Text(u.process);
        break;
    case KIV_ASSIGN_TYPE_ARITH:
        out << ":" << u.arithOp->operation << "(" << Describe(u.arithOp->operandLeft) << ","
            << Describe(u.arithOp->operandRight) << ")";
        break;
    case KIV_ASSIGN_TYPE_FUNCTION:
        out << ":" << u.function->functionCode << "(";
        // Each parameter ends with a comma, the last one too: none gives "()", one gives "(A,)"
        // and two give "(A,B,)".
        for (uint32_t i = 0; i < u.function->numItems; ++i) {
            out << Describe(u.function->parameterList[i]) << ",";
        }
        out << ")";
        break;
    case KIV_ASSIGN_TYPE_DDE:
        out << ":" << Text(u.dde->serviceName) << Text(u.dde->topic) << Text(u.dde->item) << u.dde->action
            << Text(u.dde->pathToProgram) << Text(u.dde->command);
        break;
    case KIV_ASSIGN_TYPE_SQL:
        out << ":" << u.sql->server << "/" << Text(u.sql->sqlCommand) << "/" << u.sql->valueIndex << "/"
            << u.sql->noMatchOption << u.sql->multiMatchOption;
        break;
    // A type without a case leaves just "kind" and its number, so such records still compare by
    // type.
    default:
        break;
    }
    return out.str();
}

// Items keep the record's order, so the same assignments in another order give another text.
// Fields 7 and 8 read "[7=...;8=...;]", an empty list "[]".
inline std::string Describe(const KivFieldAssignList& list)
{
    std::ostringstream out;
    out << "[";
    for (uint32_t i = 0; i < list.numItems; ++i) {
        out << list.fieldAssignList[i].fieldId << "=" << Describe(list.fieldAssignList[i].assignment) << ";";
    }
    return out.str() + "]";
}

inline std::string Describe(const KivPushFieldsList& list)
{
    std::ostringstream out;
    out << "[";
    for (uint32_t i = 0; i < list.numItems; ++i) {
        const KivPushFieldsStruct& item = list.pushFieldsList[i];
        // The target is a full description, not a bare field id as in the field assignment list,
        // so its server, form and query are compared too.
        out << Describe(item.field) << "=" << Describe(item.assign) << ";";
    }
    return out.str() + "]";
}

inline std::string Describe(const KivCOMValueStruct& value)
{
    std::ostringstream out;
    out << Text(value.valueIId) << "," << value.transId << "," << value.valueType << ",";
    // A value of neither type ends after the comma that follows its type number.
    if (value.valueType == KIV_COM_VALUE_FIELD) {
        out << value.u.fieldId;
    } else if (value.valueType == KIV_COM_VALUE_VALUE) {
        out << value.u.value.dataType << ":" << Describe(value.u.value);
    }
    return out.str();
}

// Methods stand between braces, each closed by a semicolon, with its own value in brackets before
// its parameters. An object without methods ends in "{}".
inline std::string Describe(const KivAutomationStruct& automation)
{
    std::ostringstream out;
    out << Text(automation.autoServerName) << " " << Text(automation.clsId) << " " << Text(automation.action) << " "
        << automation.isVisible << " {";
    for (uint32_t i = 0; i < automation.numMethods; ++i) {
        const KivCOMMethodStruct& method = automation.methodList[i];
        out << Text(method.methodName) << " " << Text(method.methodIId) << " " << method.methodType << " ("
            << Describe(method.methodValue) << ")";
        // The count is signed, so the index is too, and a count of zero or less writes no
        // parameters.
        for (int32_t j = 0; j < method.numParms; ++j) {
            out << " " << Text(method.parmList[j].parmName) << ":" << method.parmList[j].parmType << "("
                << Describe(method.parmList[j].parmValue) << ")";
        }
        out << ";";
    }
    return out.str() + "}";
}

inline std::string Describe(const KivMessageStruct& message)
{
    std::ostringstream out;
    out << message.messageType << "/" << message.messageNum << "/" << Text(message.messageText) << "/"
        << message.usePromptingPane;
    return out.str();
}

// Members passed to Text may be null, while the names written bare must hold a string. The casts
// show the flags as digits even where they are stored as characters.
inline std::string Describe(const KivOpenDlgStruct& open)
{
    std::ostringstream out;
    out << open.serverName << " " << open.schemaName << " " << open.vuiLabel << " " << int(open.closeBox) << " "
        << Describe(open.inputValueFieldPairs) << Describe(open.outputValueFieldPairs) << " " << open.windowMode << " "
        << Text(open.targetLocation) << " " << DescribeQuery(open.query) << " " << int(open.noMatchContinue)
        << int(open.suppressEmptyList) << " " << Describe(open.message) << " " << open.pollInterval << " "
        << Text(open.reportString) << " sort";
    // The word "sort" is there even without sort fields; field 7 with order 1 adds " 7/1".
    for (uint32_t i = 0; i < open.sortOrderList.numItems; ++i) {
        out << " " << open.sortOrderList.sortList[i].fieldId << "/" << open.sortOrderList.sortList[i].sortOrder;
    }
    return out.str();
}

inline std::string Describe(const KivCallGuideStruct& guide)
{
    std::ostringstream out;
    // The input and output lists need no separator, since each brings its own square brackets.
    out << guide.serverName << " " << guide.guideName << " mode " << guide.guideMode << " table " << guide.guideTableId
        << " " << Describe(guide.inputValueFieldPairs) << Describe(guide.outputValueFieldPairs);
    return out.str();
}

inline std::string Describe(const KivActiveLinkAction& record)
{
    std::ostringstream out;
    // The code comes first because different actions can have the same body: closing a window and
    // leaving a guide both write a single number.
    out << "code " << record.action << ": ";
    const auto& u = record.u;
    switch (record.action) {
    case KIV_AL_ACTION_MACRO:
        out << u.macro.macroName << " " << Text(u.macro.macroText);
        for (uint32_t i = 0; i < u.macro.macroParms.numItems; ++i) {
            out << " " << u.macro.macroParms.parms[i].name << "=" << Text(u.macro.macroParms.parms[i].value);
        }
        break;
    case KIV_AL_ACTION_SET_FIELDS:
        out << Describe(u.setFields);
        break;
    case KIV_AL_ACTION_PROCESS:
        out << Text(u.process);
        break;
    case KIV_AL_ACTION_MESSAGE:
        out << Describe(u.message);
        break;
    case KIV_AL_ACTION_CHANGE_FIELD: {
        // The properties are loaded into the object model's list and compared by its definition
        // text, not item by item. The case has braces for the same reason as the currency case
        // above.
        CKivPropList props(u.characteristics.props);
        out << u.characteristics.option << " " << u.characteristics.fieldId << " " << Text(u.characteristics.charMenu)
            << " " << props.GetDefinitionText() << " " << u.characteristics.focus << " "
            << u.characteristics.accessOption;
        break;
    }
    case KIV_AL_ACTION_DDE:
        out << Text(u.dde.serviceName) << Text(u.dde.topic) << Text(u.dde.item) << u.dde.action
            << Text(u.dde.pathToProgram) << Text(u.dde.command);
        break;
    case KIV_AL_ACTION_PUSH_FIELDS:
        out << Describe(u.pushFields);
        break;
    case KIV_AL_ACTION_SQL:
        out << u.sqlCommand.server << " " << Text(u.sqlCommand.command);
        break;
    case KIV_AL_ACTION_AUTOMATION:
        out << Describe(u.automation);
        break;
    case KIV_AL_ACTION_OPEN_WINDOW:
        out << Describe(u.openDlg);
        break;
    case KIV_AL_ACTION_COMMIT_CHANGES:
        out << u.commitChanges.schemaName;
        break;
    case KIV_AL_ACTION_CLOSE_WINDOW:
        out << int(u.closeWnd.closeAll);
        break;
    case KIV_AL_ACTION_CALL_GUIDE:
        out << Describe(u.callGuide);
        break;
    case KIV_AL_ACTION_EXIT_GUIDE:
        out << int(u.exitGuide.closeAll);
        break;
    case KIV_AL_ACTION_GOTO_GUIDE_LABEL:
        out << Text(u.gotoGuide.label);
        break;
    case KIV_AL_ACTION_WAIT:
        out << Text(u.waitAction.continueButtonTitle);
        break;
    case KIV_AL_ACTION_GOTO_ACTION:
        // The tag goes with the number because the number can be a field id or a plain value.
        out << u.gotoAction.tag << "/" << u.gotoAction.fieldIdOrValue;
        break;
    case KIV_AL_ACTION_SERVICE:
        out << u.service.serverName << " " << u.service.schemaName << " request " << u.service.requestId << " "
            << Describe(u.service.inputFieldMapping) << Describe(u.service.outputFieldMapping);
        break;
    // A code without a case still shows its number, with nothing after the colon.
    default:
        break;
    }
    return out.str();
}

// Filters have their own codes and union, hence a second switch, but assignments, pushes and guide
// calls go through the same overloads as in active links and read alike there.
inline std::string Describe(const KivFilterAction& record)
{
    std::ostringstream out;
    out << "code " << record.action << ": ";
    const auto& u = record.u;
    switch (record.action) {
    case KIV_FILTER_ACTION_MESSAGE:
        // Written out here with three members, where the message overload for active links adds
        // usePromptingPane as a fourth.
        out << u.message.messageType << "/" << u.message.messageNum << "/" << Text(u.message.messageText);
        break;
    case KIV_FILTER_ACTION_SET_FIELDS:
        out << Describe(u.setFields);
        break;
    case KIV_FILTER_ACTION_PROCESS:
        out << Text(u.process);
        break;
    case KIV_FILTER_ACTION_PUSH_FIELDS:
        out << Describe(u.pushFields);
        break;
    case KIV_FILTER_ACTION_SQL:
        out << u.sqlCommand.server << " " << Text(u.sqlCommand.command);
        break;
    case KIV_FILTER_ACTION_GOTO_ACTION:
        out << u.gotoAction.tag << "/" << u.gotoAction.fieldIdOrValue;
        break;
    case KIV_FILTER_ACTION_CALL_GUIDE:
        out << Describe(u.callGuide);
        break;
    case KIV_FILTER_ACTION_EXIT_GUIDE:
        out << int(u.exitGuide.closeAll);
        break;
    case KIV_FILTER_ACTION_GOTO_GUIDE_LABEL:
        out << Text(u.gotoGuide.label);
        break;
    default:
        break;
    }
    return out.str();
}

}  // namespace actionrecords
