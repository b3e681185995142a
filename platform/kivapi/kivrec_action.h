#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_values.h"

// Client API records of workflow action payloads: assignment sources (nested to any depth
// through arithmetic and function kinds), field assignments, push fields, messages, macro
// parameters, direct SQL and commit changes.

// Assignments nest through arithmetic and function kinds at most this deep, the assignment
// itself being level 1; readers and copies refuse deeper ones.
constexpr unsigned KIV_ASSIGN_MAX_DEPTH = 64;

struct KivAssignFieldStruct;
struct KivArithAssignStruct;
struct KivFunctionAssignStruct;
struct KivDDEStruct;
struct KivAssignSQLStruct;

// Kinds of assignment source.
enum : uint32_t {
    KIV_ASSIGN_TYPE_NONE = 0,
    KIV_ASSIGN_TYPE_VALUE = 1,
    KIV_ASSIGN_TYPE_FIELD = 2,
    KIV_ASSIGN_TYPE_PROCESS = 3,
    KIV_ASSIGN_TYPE_ARITH = 4,
    KIV_ASSIGN_TYPE_FUNCTION = 5,
    KIV_ASSIGN_TYPE_DDE = 6,
    KIV_ASSIGN_TYPE_SQL = 7,
};

struct KivAssignStruct
{
    uint32_t assignType;
    union {
        KivValueStruct value;
        KivAssignFieldStruct* field;
        char* process;
        KivArithAssignStruct* arithOp;
        KivFunctionAssignStruct* function;
        KivDDEStruct* dde;
        KivAssignSQLStruct* sql;
    } u;
};

struct KivAssignFieldStruct
{
    KivServerNameType server;
    KivNameType schema; // "*" stands for any form
    KivQualifierStruct qualifier;
    uint32_t tag; // 1 and 99 a field id, 4 status history, 6 and 56 a currency part
    union {
        uint32_t fieldId;
        KivStatHistoryValue statHistory;
        KivCurrencyPartStruct* currencyField;
    } u;
    uint32_t noMatchOption;
    uint32_t multiMatchOption;
};

struct KivArithAssignStruct
{
    uint32_t operation;
    KivAssignStruct operandLeft;
    KivAssignStruct operandRight;
};

struct KivFunctionAssignStruct
{
    uint32_t functionCode;
    uint32_t numItems;
    KivAssignStruct* parameterList;
};

// Empty texts are null pointers.
struct KivDDEStruct
{
    char* serviceName;
    char* topic;
    char* item;
    uint32_t action;
    char* pathToProgram;
    char* command;
};

struct KivAssignSQLStruct
{
    KivServerNameType server;
    char* sqlCommand; // null when empty
    uint32_t valueIndex;
    uint32_t noMatchOption;
    uint32_t multiMatchOption;
};

struct KivFieldAssignStruct
{
    uint32_t fieldId;
    KivAssignStruct assignment;
};

struct KivFieldAssignList
{
    uint32_t numItems;
    KivFieldAssignStruct* fieldAssignList;
};

struct KivPushFieldsStruct
{
    KivAssignFieldStruct field;
    KivAssignStruct assign;
};

struct KivPushFieldsList
{
    uint32_t numItems;
    KivPushFieldsStruct* pushFieldsList;
};

struct KivMessageStruct
{
    uint32_t messageType;
    uint32_t messageNum;
    char* messageText;
    uint32_t usePromptingPane;
};

struct KivMacroParmStruct
{
    KivNameType name;
    char* value;
};

struct KivMacroParmList
{
    uint32_t numItems;
    KivMacroParmStruct* parms;
};

struct KivSQLStruct
{
    KivServerNameType server;
    char* command;
};

struct KivCommitChangesStruct
{
    KivNameType schemaName;
};

// Each routine releases what the record owns and leaves it empty, so a second call is
// harmless; with freeStruct set it also releases the record itself.
void ClientApiFreeAssign(KivAssignStruct* assign, bool freeStruct);
void ClientApiFreeAssignField(KivAssignFieldStruct* field, bool freeStruct);
void ClientApiFreeFieldAssignList(KivFieldAssignList* list, bool freeStruct);
void ClientApiFreePushFieldsList(KivPushFieldsList* list, bool freeStruct);
void ClientApiFreeMacroParmList(KivMacroParmList* list, bool freeStruct);
// The record a DDE assignment points to and the DDE payload of an action, released the same way.
void KivFreeDde(KivDDEStruct* dde, bool freeStruct);

// Copy routines, each the inverse of the free routine of its record (see kivrec_core.h). Fixed
// texts (servers, forms, names, currency codes) come out terminated. An assignment nested deeper
// than KIV_ASSIGN_MAX_DEPTH is refused like a failed allocation.
[[nodiscard]] bool KivCopyAssign(KivAssignStruct* target, const KivAssignStruct* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyAssignField(KivAssignFieldStruct* target, const KivAssignFieldStruct* source,
                        KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyDde(KivDDEStruct* target, const KivDDEStruct* source, KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyFieldAssignList(KivFieldAssignList* target, const KivFieldAssignList* source,
                            KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyPushFieldsList(KivPushFieldsList* target, const KivPushFieldsList* source,
                           KivPool pool = KivPool::Library);
[[nodiscard]] bool KivCopyMacroParmList(KivMacroParmList* target, const KivMacroParmList* source, KivPool pool = KivPool::Library);
