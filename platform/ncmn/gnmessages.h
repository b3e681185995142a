/*
 * Expands one macro list of rows twice, into an enum of message constants and into a constexpr
 * array of rows, so a constant and its text cannot drift apart. KIV_MESSAGE_TABLE calls the macro
 * it is handed once per row, and that macro uses the arguments it needs and drops the rest.
 * GNMessageTableIsSound then walks the finished array during compilation, and the static_assert
 * stops the build when a row breaks the order or the reserved range. Everything is settled before
 * the program starts, so the table needs no set-up call and is read-only.
 */
#ifndef VORLIX_PLATFORM_NCMN_GNMESSAGES_H
#define VORLIX_PLATFORM_NCMN_GNMESSAGES_H

#include <cstdint>

// Every message number that the library, the client API and the embedded server use, once:
// number, name and text, in ascending order. The constants and the text lookups come from
// this table, and a number can mean only one thing (checked when the table compiles).
//
// Who gives a message:
//   Library   the library itself (its status entries and error results); the local message
//             texts (OSLoadString) are these
//   Server    a server or the client API; the library reads them, the embedded server answers
//             them as a server would
//   Embedded  the embedded server's own refusals, which no real server gives; they keep to
//             the numbers from KIV_EMBEDDED_MSG_FIRST to KIV_EMBEDDED_MSG_LAST
//
// Texts with "%s" take arguments in order (the range texts: the earliest and the latest value).
#define KIV_MESSAGE_TABLE(X) \
    X(53, KIV_MSG_NO_ADMIN_SUB_PERM, Server, "The user has no admin-sub-permission on the form.") \
    X(60, KIV_MSG_ALL_FIELDS_NOTE, Server, "Every field of the entry was read.") \
    X(108, KIV_DEF_BAD_DISPLAY_INSTANCE, Library, "The display instance value is not valid.") \
    X(110, KIV_DECODE_BAD_TYPE, Library, "The value has a data type that is not known.") \
    X(112, KIV_DEF_NO_TEXT, Library, "No definition text was given.") \
    X(123, KIV_MSG_UNKNOWN_INFO_ITEM, Server, "The server does not give this server-information item.") \
    X(142, KIV_DECODE_BAD_QUALIFIER, Library, "The qualifier does not decode.") \
    X(173, KIV_MSG_LOGIN_FAILED, Server, "The user name or the password is not valid.") \
    X(190, KIV_DEF_MISSING_LINE, Library, "A required line is missing from the definition.") \
    X(191, KIV_DEF_BAD_ASSIGN_KIND, Library, "The assignment type in the definition is not valid.") \
    X(192, KIV_DEF_MISSING_TEXT, Library, "A text is missing from the definition.") \
    X(193, KIV_DEF_MALFORMED_TEXT, Library, "A counted text in the definition is malformed.") \
    X(194, KIV_DEF_UNKNOWN_FIELD_TAG, Library, "The definition holds an unknown field tag.") \
    X(206, KIV_DECODE_BAD_MENU_KIND, Library, "The character menu has a kind that is not known.") \
    X(233, KIV_MSG_BAD_ARGUMENT, Library, "An argument is missing or not valid.") \
    X(300, KIV_MSG_NO_MEMORY, Library, "There is not enough memory.") \
    X(303, KIV_MSG_NO_SUCH_FORM, Server, "The form does not exist on the server.") \
    X(329, kCryptPasswordMismatch, Library, "The password does not match.") \
    X(350, KIV_DECIMAL_ERROR_DIVIDE_BY_ZERO, Library, "Division by zero.") \
    X(388, KIV_MSG_NO_SUCH_VIEW, Server, "The view does not exist on the server.") \
    X(389, KIV_MSG_VIEW_EXISTS, Server, "A view of this id exists already.") \
    X(402, KIV_DEF_MALFORMED_VALUE, Library, "The definition holds a malformed value.") \
    X(665, KIV_MSG_SERVER_ITEMS_NOTE, Server, "The server answered its items.") \
    X(666, KIV_MSG_UNKNOWN_SERVER_ITEM, Server, "The server does not know this server item.") \
    X(1545, KIV_ERROR_BAD_REAL, Library, "The value is not a valid real number.") \
    X(1546, KIV_ERROR_NOT_A_NUMBER, Library, "The value is not a valid number.") \
    X(1547, KIV_ERROR_INTEGER_RANGE, Library, "The value lies outside the range of integers.") \
    X(1548, KIV_ERROR_BAD_DECIMAL, Library, "The value is not a valid decimal number.") \
    X(1590, KIV_ERROR_BAD_DATE_OR_TIME, Library, "The value is not a valid date or time.") \
    X(1889, KIV_ERROR_BAD_DATE_TIME, Library, "The date must lie between %s and %s.") \
    X(1891, KIV_ERROR_BAD_TIME_OF_DAY, Library, "The time of day must lie between %s and %s.") \
    X(1892, KIV_ERROR_DATE_TIME_RANGE, Library, "The date and time must lie between %s and %s.") \
    X(1894, KIV_MSG_LOW_MEMORY, Library, "There is not enough memory to read more entries.") \
    X(1896, KIV_ERROR_BAD_CURRENCY, Library, "The value is not a valid currency amount.") \
    X(1897, KIV_ERROR_BAD_DATE, Library, "The value is not a valid date.") \
    X(8010, KIV_EMBEDDED_MSG_NO_SERVER, Embedded, "No server of this name.") \
    X(8011, KIV_EMBEDDED_MSG_NO_SESSION, Embedded, "The control record names no open session.") \
    X(8012, KIV_EMBEDDED_MSG_UNKNOWN_VARIABLE, Embedded, "A session variable or option that was never set.") \
    X(8013, KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT, Embedded, "The server cannot run this statement.") \
    X(8014, KIV_EMBEDDED_MSG_NOT_KEPT, Embedded, "A part or property kind that the server does not keep.") \
    X(8020, KIV_EMBEDDED_MSG_NO_MENU, Embedded, "No character menu of this name.") \
    X(8021, KIV_EMBEDDED_MSG_MENU_EXISTS, Embedded, "A character menu of this name exists already.") \
    X(8022, KIV_EMBEDDED_MSG_BAD_MENU, Embedded, "The server refuses this character menu definition.") \
    X(8023, KIV_EMBEDDED_MSG_CANNOT_EXPAND, Embedded, "The server cannot expand this character menu.") \
    X(8030, KIV_EMBEDDED_MSG_FORM_EXISTS, Embedded, "A form of this name exists already.") \
    X(8031, KIV_EMBEDDED_MSG_BAD_FIELD, Embedded, "The server refuses this field definition.") \
    X(8032, KIV_EMBEDDED_MSG_NO_FIELD, Embedded, "The form has no field of this id.") \
    X(8033, KIV_EMBEDDED_MSG_NO_ENTRY, Embedded, "The form has no entry of this id.") \
    X(8034, KIV_EMBEDDED_MSG_WRONG_TYPE, Embedded, "The value has another data type than its field.") \
    X(8035, KIV_EMBEDDED_MSG_OUT_OF_LIMITS, Embedded, "The value lies outside the limits of its field.") \
    X(8036, KIV_EMBEDDED_MSG_BAD_QUALIFIER, Embedded, "A qualifier part that the server does not evaluate.") \
    X(8037, KIV_EMBEDDED_MSG_NO_NAME, Embedded, "No text of this name.") \
    X(8040, KIV_EMBEDDED_MSG_NO_ACTIVE_LINK, Embedded, "No active link of this name.") \
    X(8041, KIV_EMBEDDED_MSG_ACTIVE_LINK_EXISTS, Embedded, "An active link of this name exists already.") \
    X(8042, KIV_EMBEDDED_MSG_NO_FILTER, Embedded, "No filter of this name.") \
    X(8043, KIV_EMBEDDED_MSG_FILTER_EXISTS, Embedded, "A filter of this name exists already.") \
    X(8044, KIV_EMBEDDED_MSG_NO_ESCALATION, Embedded, "No escalation of this name.") \
    X(8045, KIV_EMBEDDED_MSG_ESCALATION_EXISTS, Embedded, "An escalation of this name exists already.") \
    X(8046, KIV_EMBEDDED_MSG_BAD_ESCALATION_TIME, Embedded, "The server refuses this escalation time.") \
    X(8047, KIV_EMBEDDED_MSG_BAD_USER_LIST, Embedded, "The server gives no user list of this kind.") \
    X(8050, KIV_EMBEDDED_MSG_NO_APPLICATION, Embedded, "No application of this name.") \
    X(8051, KIV_EMBEDDED_MSG_NO_KEY, Embedded, "No object key was given.") \
    X(8052, KIV_EMBEDDED_MSG_NO_ACCESS, Embedded, "The user may not read the form.") \
    X(8060, KIV_EMBEDDED_MSG_BAD_RATIO_TEXT, Embedded, "The currency ratio text is not one that the server wrote.") \
    X(8061, KIV_EMBEDDED_MSG_NO_RATIO, Embedded, "The server holds no ratio for this pair of currencies.") \
    X(8062, KIV_EMBEDDED_MSG_BAD_PREFIX, Embedded, "The command does not carry the user's password.") \
    X(8063, KIV_EMBEDDED_MSG_CANNOT_EXPORT, Embedded, "The server cannot export objects of this item type.") \
    X(8070, KIV_EMBEDDED_MSG_NO_CONTAINER, Embedded, "No container of this name.") \
    X(8071, KIV_EMBEDDED_MSG_CONTAINER_EXISTS, Embedded, "A container of this name exists already.") \
    X(8072, KIV_EMBEDDED_MSG_BAD_CONTAINER, Embedded, "The server refuses this container definition.") \
    X(8080, KIV_EMBEDDED_MSG_FIELD_EXISTS, Embedded, "A field of this id or name exists already.") \
    X(8090, KIV_EMBEDDED_MSG_NOT_RELEASED, Embedded, "A held call that no test released in time.") \
    X(8735, KIV_DECIMAL_ERROR_INVALID, Library, "The decimal value is not valid.") \
    X(8736, KIV_DECIMAL_ERROR_NOT_FIT, Library, "The decimal value does not fit.") \
    X(8840, KIV_MSG_CONTAINER_SAVE_NOTE, Server, "The server's note on a saved container.") \
    X(9004, kCryptBadSealedData, Library, "The sealed data is empty, malformed or fails its check.") \
    X(9005, kCryptPrimitiveFailed, Library, "A cryptographic operation failed.") \
    X(9006, kCryptPublicKeyRefused, Library, "The public-key algorithm is refused or not supported.") \
    X(9007, kCryptAlgorithmRefused, Library, "The data-encryption algorithm is refused or not available.") \
    X(9014, kCryptBadLength, Library, "A length does not fit its buffer.") \
    X(9015, kCryptNullArgument, Library, "A required argument is missing or too short.") \
    X(9016, kCryptBadDigest, Library, "The digest is missing or does not match.") \
    X(9018, kCryptRequiredConflict, Library, "A required encryption setting follows one that is not required.") \
    X(9019, kCryptNotRequiredConflict, Library, "An encryption setting that is not required follows one that is.") \
    X(9020, kCryptPolicyConflict, Library, "The policy \"Optional\" conflicts with a required encryption value.") \
    X(9093, KIV_MSG_CONNECTED_ELSEWHERE, Server, "The user is connected from another machine.")

// Unscoped, so a name needs no qualifier and converts to int32_t by itself. The fixed underlying
// type keeps a constant as wide as GNMessage::number. C++ rejects a repeated name here but accepts
// two names with the same number, which is why the numbers need the separate check below.
enum : int32_t {
// Only number and name are used. The row for 303, for example, becomes KIV_MSG_NO_SUCH_FORM = 303,
// and an enum allows the comma that is left after the last row.
#define KIV_MESSAGE_CONSTANT(number, name, source, text) name = number,
    KIV_MESSAGE_TABLE(KIV_MESSAGE_CONSTANT)
#undef KIV_MESSAGE_CONSTANT
};

// The numbers kept for the embedded server's own refusals.
constexpr int32_t KIV_EMBEDDED_MSG_FIRST = 8000;
// Both ends belong to the range: a row with 8000 or 8099 would also need the source Embedded. A
// new refusal takes a free number within the range and stands at its sorted place in the table.
// Moving either bound changes which rows compile.
constexpr int32_t KIV_EMBEDDED_MSG_LAST = 8099;

// The enumerators are spelled exactly as the third column of the table, because KIV_MESSAGE_ROW
// puts that word straight after GNMessageSource::. A row with another word does not compile, and
// renaming an enumerator means changing its rows too.
enum class GNMessageSource { Library, Server, Embedded };

// A plain aggregate that the table fills by position, so the members must keep the order of the
// braces in KIV_MESSAGE_ROW: number, source, text. The name of the constant is not kept at run
// time.
struct GNMessage {
    // Above zero and unique within kGNMessages, which the static_assert enforces.
    int32_t number;
    GNMessageSource source;
    // In the table this points to a string literal, which lives as long as the program, so it is
    // not to be freed and the pointer may be kept. The %s marks are still in it: a caller must
    // supply one string for each, two for row 1889 and none for row 303.
    const char* text;
};

// Inline, so that all source files including this header share one array; constexpr, so that the
// check can read it during compilation. Nothing sorts the rows, they keep the order of the macro
// list, so a new row has to be written in between its lower and its higher neighbour.
inline constexpr GNMessage kGNMessages[] = {
#define KIV_MESSAGE_ROW(number, name, source, text) {number, GNMessageSource::source, text},
    KIV_MESSAGE_TABLE(KIV_MESSAGE_ROW)
#undef KIV_MESSAGE_ROW
};

// True when the numbers ascend, so that none is in the table twice, and the embedded server's
// own refusals, and nothing else, lie in their range.
constexpr bool GNMessageTableIsSound()
{
    // Starting at 0 makes the first comparison demand a positive number: 53 passes, while 0 or a
    // negative number would fail at once.
    int32_t previous = 0;
    for (const GNMessage& message : kGNMessages) {
        const bool inEmbeddedRange = message.number >= KIV_EMBEDDED_MSG_FIRST && message.number <= KIV_EMBEDDED_MSG_LAST;
        // The first half refuses a number that does not exceed the one before it, so comparing
        // neighbours is enough to exclude duplicates anywhere. The second half compares two
        // truths: 8010 with Embedded gives true and true and passes, 8735 with Library gives false
        // and false and passes, but 8050 with Server or 9004 with Embedded would differ and fail.
        if (message.number <= previous || inEmbeddedRange != (message.source == GNMessageSource::Embedded))
            return false;
        previous = message.number;
    }
    return true;
}
// Evaluated in each source file that includes the header, at no cost at run time. The function
// answers only yes or no, so the text names all three causes together.
static_assert(GNMessageTableIsSound(), "a message number is in the table twice, out of order or out of its range");

// The table's row of the number; null when the table has none.
const GNMessage* GNFindMessage(int32_t number);

#endif
