// The library's string table.
#include <iterator>

#include "resources/resource.h"
#include "resources/restables.h"

namespace vorlixres {

namespace {

// Pairs each string id with its English text and hands the rows out as pointer-and-count tables,
// which RegisterLibraryResources registers under a module. A second, smaller table goes in only
// for the localized library. Rows are grouped by use and not sorted by id: 50190 comes before
// 50162, so a search may not rely on ascending order. Placeholders are part of the agreement with
// the code that formats a text: printf-style ones such as %s and %i are matched by position and
// type, while %1 is matched by number, so changing either kind means changing its callers too.
const STRINGRESOURCE kStrings[] = {
    // Users, servers and folders.
    {IDS_DEFAULT_USER, "Default User"},
    {IDS_SERVER_SELECTED, "Server selected"},
    {IDS_CONFIRM_REMOVE_SERVER, "Permanently remove the selected server %s from account: %s?"},
    {IDS_SERVER_NOT_SELECTED, "Server not selected"},
    {IDS_PATH_INVALID, "Path '%1' is invalid.  Please enter a valid path."},
    {IDS_FOLDER_CREATE_PROMPT, "%1\n\nThis folder does not exist - create?"},
    {IDS_FOLDER_CREATE_FAILED,
     "%1\n\nError creating folder.  Please verify folder location and security permissions and try again."},
    {IDS_HOME_PATH_INVALID, "Your home path '%s' is invalid.\nPlease enter a valid home path in Users Dialog."},
    {IDS_HOME_PATH_NO_ACCESS,
     "Invalid access to your home path '%s'.\nPlease verify your home path location and security permissions."},
    {IDS_FOLDER_RELATIVE,
     "Relative folder directory ('%1') is not suggested.\nPlease enter a fully-qualified folder location."},
    {IDS_CHOOSE_FOLDER, "Please Choose a Folder"},
    {IDS_RPC_NUMBER_INVALID,
     "A private server's RPC socket number must be either 390600 or in the range \n"
     "of 390621-390634, 390636-390669 and 390680-390694."},
    {IDS_ADD_USER, "Add User"},
    {IDS_MODIFY_USER, "Modify User"},

    // About box.
    {IDS_BYTES, "bytes"},
    {IDS_ABOUT_FREE_MEMORY, "Largest Free Memory Block"},
    {IDS_ABOUT_SWAP_SIZE, "Swap Space Size"},
    {IDS_ABOUT_USER_HEAP, "User Heap"},
    {IDS_ABOUT_WINSOCK_VERSION, "Winsock Version"},
    {IDS_ABOUT_MAX_SOCKETS, "Max Sockets"},
    {IDS_ABOUT_MAX_DATAGRAM, "Max Datagram"},
    {IDS_ABOUT_DESCRIPTION, "Description"},
    {IDS_ABOUT_STATUS, "Status"},
    {IDS_ABOUT_RESOURCE_VERSION, "Resource DLL Version"},
    {IDS_ABOUT_TITLE, "About "},
    {IDS_ABOUT_RUNNING, "Running"},
    {IDS_ABOUT_OTHER, "Other"},
    {IDS_ABOUT_CREDITS, "\r\n\r\nBuilt by the client tools team, with thanks to everyone who tested it."},

    // Server information dialog.
    {IDS_LICENSE_READ, "Read"},
    {IDS_LICENSE_READ_FLOATING, "Read (floating)"},
    {IDS_LICENSE_FLOATING, "Floating"},
    {IDS_LICENSE_FIXED, "Fixed"},
    {IDS_LICENSE_NONE, "None"},
    {IDS_NOTIFY_NONE, "None"},
    {IDS_NOTIFY_NOTIFIER, "Notifier"},
    {IDS_NOTIFY_EMAIL, "Email"},
    {IDS_NOTIFY_DEFAULT, "Default"},
    {IDS_TOTAL_CURRENT_LICENSE, "Total Current License"},
    {IDS_TOTAL_CURRENT_LICENSES, "Total Current Licenses"},
    {IDS_TOTAL_REGISTERED_LICENSE, "Total Registered License"},
    {IDS_TOTAL_REGISTERED_LICENSES, "Total Registered Licenses"},
    {IDS_SERVER_INFO_NOT_AVAILABLE, "Server Information is not available."},
    {IDS_NOT_AVAILABLE, "<not available>"},

    // The picker's type nodes.
    {IDS_TYPE_FORMS, "Forms"},
    {IDS_TYPE_ACTIVE_LINKS, "Active Links"},
    {IDS_TYPE_ESCALATIONS, "Escalations"},
    {IDS_TYPE_FILTERS, "Filters"},
    {IDS_TYPE_ACTIVE_LINK_GUIDES, "Active Link Guides"},
    {IDS_TYPE_APPLICATIONS, "Applications"},
    {IDS_TYPE_PACKING_LISTS, "Packing Lists"},
    {IDS_TYPE_MENUS, "Menus"},
    {IDS_TYPE_GROUPS, "Groups"},
    {IDS_TYPE_DIST_MAPPINGS, "Distributed Mappings"},
    {IDS_TYPE_DIST_POOLS, "Distributed Pools"},
    {IDS_TYPE_FILTER_GUIDES, "Filter Guides"},
    {IDS_TYPE_WEB_SERVICES, "Web Services"},
    {IDS_TYPE_FORM_DATA, "Form Data"},

    // The related-objects search.
    {IDS_GETTING_RELATED, "Getting related items..."},
    {IDS_RELATED_ACTIVE_LINK, "active link %s"},
    {IDS_RELATED_FORM, "form %s"},
    {IDS_RELATED_FILTER, "filter %s"},
    {IDS_RELATED_ESCALATION, "escalation %s"},
    {IDS_RELATED_DIST_MAPPING, "distributed mappings %s"},
    {IDS_FIND_RELATED_ERROR, "Internal Find Related error."},
    {IDS_SEARCHING_FOR, "Searching for %s for %s"},
    {IDS_PART_ACTIVE_LINKS, "active links"},
    {IDS_PART_FILTERS, "filters"},
    {IDS_PART_ESCALATIONS, "escalations"},
    {IDS_PART_DIST_MAPPINGS, "distributed mappings"},
    {IDS_PART_MENUS, "menus"},
    {IDS_PART_ACTIVE_LINK_GUIDES, "active link guides"},
    {IDS_RELATED_APPLICATION, "application %s"},
    {IDS_RELATED_ACTIVE_LINK_GUIDE, "active link guide %s"},
    {IDS_RELATED_FILTER_GUIDE, "filter guide %s"},
    {IDS_RELATED_PACKING_LIST, "packing list %s"},
    {IDS_PART_FILTER_GUIDES, "filter guides"},
    {IDS_PART_WEB_SERVICES, "web services"},
    {IDS_RELATED_WEB_SERVICE, "web service %s"},

    // The picker's load errors.
    {IDS_LOAD_FORMS_ERROR, "Error getting form list on server "},
    {IDS_LOAD_ACTIVE_LINKS_ERROR, "Error getting active links list on server "},
    {IDS_LOAD_FILTERS_ERROR, "Error getting filter list on server "},
    {IDS_LOAD_ESCALATIONS_ERROR, "Error getting escalation list on server "},
    {IDS_LOAD_MENUS_ERROR, "Error gettting menu list on server "},
    {IDS_LOAD_GROUPS_ERROR, "Error getting group list on server "},
    {IDS_LOAD_MAPPINGS_ERROR, "Error getting mapping list on server "},
    {IDS_LOAD_GUIDES_ERROR, "Error getting guide list on server "},
    {IDS_LOAD_APPLICATIONS_ERROR, "Error getting application list on server "},
    {IDS_LOAD_PACKING_LISTS_ERROR, "Error getting packing list on server "},
    {IDS_LOAD_WEB_SERVICES_ERROR, "Error getting web service list on server "},

    // Help.
    {IDS_HELP_FILE, "vorlix.chm"},
    {IDS_WHATS_THIS_HELP, "::/whatsthis_vorlix.txt"},
    {IDS_MENU_WINDOW, "Window"},
    {IDS_MENU_HELP, "Help"},

    // Login.
    {IDS_LOGGED_IN_ALL, "Logged In to All Servers"},
    {IDS_NOT_LOGGED_IN_ALL, "Not Logged In to All Servers"},
    {IDS_LOGIN_HINT_SERVER_LIST, "Is the server included in the server list in the Account dialog?"},
    {IDS_LOGIN_PROBLEM_WARNINGS, "One (or more) servers returned warnings during login!"},
    {IDS_LOGIN_PROBLEM_UNAVAILABLE, "One (or more) servers were unavailable for login!"},
    {IDS_LOGIN_SERVER_MESSAGE, "%s\r\n\tuser: %s,  server: %s\r\n"},
    {IDS_SHOW_DETAILS, "Show &Details"},
    {IDS_HIDE_DETAILS, "Hide &Details"},
    {IDS_LOGIN_NO_SERVER, "Unable to successfully log in to any server."},
    {IDS_STATUS_CAPTION, "%s [%i:%02i/%i:%02i]"},
    {IDS_STATUS_SUMMARY, "%i of %i connected, %i errors, %i warnings"},
    {IDS_USER_DATA_INIT_FAILED, "Could not initialize user data."},
    {IDS_PREF_SERVER_LOGIN_FAILED, "Cannot login to %s as a preference server.\r\r\n       user: %s,  server: %s\r\r\n"},
    {IDS_CONFIRM_LOGOUT, "This action will logout user: %s.  Do you wish to continue?"},
    {IDS_CONNECTED_ELSEWHERE,
     "This user is currently connected from another machine.  Would you like to attempt to override the "
     "existing connection?"},
    {IDS_PREF_SERVER_REPLACED,
     "The preference server specified is invalid. Another preference server has been selected.\r\r\n"},
    {IDS_PREF_SERVER_INVALID, "The preference server specified is invalid. User preferences will not be used.\r\r\n"},
    {IDS_PREF_SERVER_BY_ADMIN, "A preference server has been selected based on the Administrator settings.\r\r\n"},

    // Accounts, server list and users.
    {IDS_ACCOUNT_CAPTION, "Account - %s"},
    {IDS_COLUMN_SERVER, "Server"},
    {IDS_COLUMN_TCP, "TCP"},
    {IDS_COLUMN_RPC, "RPC"},
    {IDS_PREF_SERVER_ACTIVE, "%s: preference server active"},
    {IDS_NO_PREF_SERVER, "No preference server selected"},
    {IDS_NO_SERVERS, "No servers for this account"},
    {IDS_USER_CANCELLED, "User cancelled connection!"},
    {IDS_PREF_SERVER_CONNECT_FAILED, "Failed to connect to specified preference server"},
    {IDS_PREF_SERVER_HINT, "Is the preference server spelled correctly?  Is the preference server behind a firewall?"},
    {IDS_SERVER_DUPLICATE, "Server is a duplicate"},
    {IDS_TCP_PORT_INVALID, "Invalid port number specified.  Please enter a value between 0 and 65535"},
    {IDS_PREF_DATA_CORRUPT, "Preference data is corrupt!"},
    {IDS_COLUMN_USER, "User"},
    {IDS_COLUMN_HOME_DIRECTORY, "Home Directory"},
    {IDS_CONFIRM_DELETE_USER, "Do you want to delete user %s?"},
    {IDS_USER_ALREADY_LISTED, "User %s is already listed."},
    {IDS_SERVER_LIST_NOT_COPIED, "The server list could not be copied to the home directory '%s'."},
    {IDS_NONE, "(none)"},
    {IDS_SERVER_NAME_INVALID, "A server name may not hold a blank, a semicolon or a line break, nor begin with '#'."},
};

// The picker's load errors of the two newest object kinds: the library's own table never had them,
// so a host without its localized resource library shows no type text for them.
const STRINGRESOURCE kLocalizedOnlyStrings[] = {
    {IDS_LOAD_DIST_POOLS_ERROR, "Error getting distributed pool list on server "},
    {IDS_LOAD_FILTER_GUIDES_ERROR, "Error getting filter guide list on server "},
};

}  // namespace

// Gives access to the main table, which has internal linkage and can't be named from other files.
// The result is a small struct returned by value, but its pointer leads to the static array
// itself: nothing is allocated, the caller frees nothing, and the pointer stays good for as long
// as this library is loaded. RegisterLibraryResources calls this first and for both kinds of
// library, so a row added to kStrings reaches the library and its localized resource library
// alike.
StringTable LibraryStrings()
{
    // std::size counts rows, not bytes, and takes the number from the array's type, so adding or
    // removing a row needs no change here. It works because the array is defined in this file;
    // through the pointer in StringTable the length is gone, which is why the count travels beside
    // it. The table has no end marker, so a reader must stop at the count. The cast brings the
    // size_t down to the struct's 32-bit field.
    return {kStrings, static_cast<uint32_t>(std::size(kStrings))};
}

// Hands out the rows that RegisterLibraryResources adds only when its localized argument is true.
// Their ids, 3141 and 3143, do not occur in kStrings, so the two tables never give two texts for
// one id. Keep it that way when adding a string: a row belongs in one table or the other. Moving a
// row from here to kStrings would also register it for the library itself, which today carries no
// text for these two ids.
StringTable LocalizedOnlyStrings()
{
    // The same pointer-and-count form as LibraryStrings lets one registration function take both
    // tables. With the present two rows the count is 2, giving a reader the indexes 0 and 1. The
    // count covers this table alone and does not include the rows of kStrings, so code that walks
    // all the strings of the localized library has to go through both results in turn.
    return {kLocalizedOnlyStrings, static_cast<uint32_t>(std::size(kLocalizedOnlyStrings))};
}

}  // namespace vorlixres
