// The ids of the library's resources: dialog templates and their controls, menus and their
// commands, bitmaps, icons, cursors, the login animation, the HTML support files and the strings.
// The library and its localized resource library hold them under the same ids.
#pragma once

// ---- Dialog templates ----------------------------------------------------------------------------

constexpr unsigned IDD_CHOOSE_FOLDER = 1536;       // folder picker, over the older file-open dialog
constexpr unsigned IDD_LOGIN = 3010;               // "Login"
constexpr unsigned IDD_SERVER_INFO = 3012;         // "License Information"
constexpr unsigned IDD_OBJECT_TREE = 3105;         // object picker, a child dialog
constexpr unsigned IDD_LOGIN_STATUS = 3138;        // "Login Status"
constexpr unsigned IDD_MULTI_ERROR = 3140;         // warnings and errors
constexpr unsigned IDD_LOGIN_ACCOUNT = 3145;       // "Accounts"
constexpr unsigned IDD_LOGIN_ADVANCED = 3150;      // the login dialog's TCP port and RPC number panel
constexpr unsigned IDD_LOGIN_USERS = 3155;         // "Users"
constexpr unsigned IDD_LOGIN_USER_ENTRY = 3156;    // "User"
constexpr unsigned IDD_ABOUT = 5045;               // about box
constexpr unsigned IDD_LOGIN_ERROR = 10309;        // login error report

// ---- Controls ------------------------------------------------------------------------------------

// Folder picker (the older file-open dialog's own controls keep their ids: commdlg.h).
constexpr int IDC_FOLDER_NAME = 1167;

// Login error report.
constexpr int IDC_ERROR_PROBLEM = 1157;
constexpr int IDC_ERROR_HINT = 1158;
constexpr int IDC_ERROR_SHOW_DETAILS = 1159;
constexpr int IDC_ERROR_DETAILS = 1160;

// Login dialog and its panel.
constexpr int IDC_LOGIN_USER = 3400;
constexpr int IDC_LOGIN_PASSWORD = 3401;
constexpr int IDC_LOGIN_ACCOUNTS = 3402;
constexpr int IDC_LOGIN_PREF_SERVER = 3441;
constexpr int IDC_LOGIN_AUTHENTICATION = 3471;
constexpr int IDC_LOGIN_LINE_COMPACT = 3474;
constexpr int IDC_LOGIN_OPTIONS = 3475;
constexpr int IDC_LOGIN_PREF_SERVER_LABEL = 3476;
constexpr int IDC_LOGIN_AUTHENTICATION_LABEL = 3477;
constexpr int IDC_LOGIN_LINE = 3478;
constexpr int IDC_ADVANCED_TCP = 3454;
constexpr int IDC_ADVANCED_RPC = 3455;

// Server information dialog.
constexpr int IDC_LICENSES_CURRENT = 3407;
constexpr int IDC_LICENSES_REGISTERED = 3408;
constexpr int IDC_LICENSES_LIST = 3409;
constexpr int IDC_LICENSES_TYPE = 3410;
constexpr int IDC_LICENSES_USER_TITLE = 3411;
constexpr int IDC_LICENSES_WRITE_TITLE = 3412;
constexpr int IDC_LICENSES_FTS_TITLE = 3413;
constexpr int IDC_LICENSES_CONNECT_TITLE = 3414;
constexpr int IDC_LICENSES_ACCESS_TITLE = 3415;
constexpr int IDC_LICENSES_RELEASE_USER = 3416;
constexpr int IDC_LICENSES_TOTALS = 3417;
constexpr int IDC_LICENSES_NOTIFY_TITLE = 3418;
constexpr int IDC_LICENSES_EMAIL_TITLE = 3419;
constexpr int IDC_LICENSES_CATEGORY = 3420;
constexpr int IDC_LICENSES_TYPE_GROUP = 3421;
constexpr int IDC_SERVER_VERSION_LABEL = 3422;
constexpr int IDC_SERVER_VERSION = 3423;

// Object picker.
constexpr int IDC_AVAILABLE_TREE = 3425;
constexpr int IDC_SELECTED_TREE = 3426;
constexpr int IDC_ADD = 3427;
constexpr int IDC_ADD_ALL_RELATED = 3428;
constexpr int IDC_REMOVE = 3429;
constexpr int IDC_AVAILABLE_LABEL = 3430;
constexpr int IDC_SELECTED_LABEL = 3431;
constexpr int IDC_ADD_ALL = 3432;
constexpr int IDC_REMOVE_ALL = 3433;
constexpr int IDC_ADD_DIRECTLY_RELATED = 3434;
constexpr int IDC_ADD_CONTENTS = 3473;

// Login status window (3434 is its Skip All button as well as the picker's button).
constexpr int IDC_STATUS_SKIP_ALL = 3434;
constexpr int IDC_STATUS_SERVER = 3435;
constexpr int IDC_STATUS_SKIP = 3436;
constexpr int IDC_STATUS_TEXT = 3437;
constexpr int IDC_STATUS_SUMMARY = 3438;
constexpr int IDC_STATUS_ANIMATION = 3440;

// Multi-error dialog.
constexpr int IDC_MULTI_ERROR_DETAILS = 3439;

// Accounts dialog.
constexpr int IDC_ACCOUNT_ICON = 3450;
constexpr int IDC_ACCOUNT_STATUS = 3451;
constexpr int IDC_ADVANCED_SERVER_PROPERTIES = 3453;
constexpr int IDC_ACCOUNT_USERS = 3467;
constexpr int IDC_ACCOUNT_USER = 3468;
constexpr int IDC_SERVER_LIST = 9844;
constexpr int IDC_ADD_SERVER = 9845;
constexpr int IDC_DELETE_SERVER = 9846;
constexpr int IDC_MODIFY_SERVER = 9847;

// Users dialog and the User dialog.
constexpr int IDC_USER_LIST = 3458;
constexpr int IDC_ADD_USER = 3459;
constexpr int IDC_MODIFY_USER = 3460;
constexpr int IDC_DELETE_USER = 3461;
constexpr int IDC_USER_NAME = 3462;
constexpr int IDC_HOME_DIRECTORY = 3463;
constexpr int IDC_BROWSE_HOME = 3465;

// About box.
constexpr int IDC_ABOUT_TEXT = 3482;
constexpr int IDC_ABOUT_PICTURE = 5046;

// ---- Menus and commands --------------------------------------------------------------------------

constexpr unsigned IDR_OBJECT_TREE_MENU = 3106;    // the picker's context menu: one popup
constexpr unsigned IDR_ABOUT_MENU = 5477;          // "Help" with "More"
constexpr unsigned ID_HELP_MORE = 7459;

// ---- Images, cursors, the animation --------------------------------------------------------------

constexpr unsigned IDB_OBJECT_TYPES = 3104;        // fourteen 16 x 16 images, one per object type
constexpr unsigned IDB_LOGIN_BANNER = 3149;
constexpr unsigned IDB_SERVER_STATES = 3152;       // two 16 x 16 images: selected, not selected
constexpr unsigned IDB_ABOUT = 5481;
constexpr unsigned IDI_ACCOUNT = 3151;
constexpr unsigned IDI_PREF_SERVER_ACTIVE = 3153;
constexpr unsigned IDI_PREF_SERVER_NONE = 3154;
constexpr unsigned IDC_CURSOR_ADD_RELATED = 104;   // an arrow with a boxed plus sign
constexpr unsigned IDC_CURSOR_NO_DROP = 106;       // a circle crossed by a bar
constexpr unsigned IDR_LOGIN_ANIMATION = 3139;     // type "AVI"

// ---- HTML support files: the style sheet (type "TEXT") and the navigation images ("BINARY") -------

constexpr unsigned IDR_STYLE_SHEET = 3165;
constexpr unsigned IDR_IMAGE_ARROW_DOWN = 3166;
constexpr unsigned IDR_IMAGE_ARROW_RIGHT = 3167;
constexpr unsigned IDR_IMAGE_HNAV_BG = 3168;
constexpr unsigned IDR_IMAGE_HNAV_LT = 3169;
constexpr unsigned IDR_IMAGE_HNAV_LT_DIS = 3170;
constexpr unsigned IDR_IMAGE_HNAV_LT_SEL = 3171;
constexpr unsigned IDR_IMAGE_HNAV_MID = 3172;
constexpr unsigned IDR_IMAGE_HNAV_MID_SEL = 3173;
constexpr unsigned IDR_IMAGE_HNAV_RT = 3174;
constexpr unsigned IDR_IMAGE_HNAV_RT_DIS = 3175;
constexpr unsigned IDR_IMAGE_HNAV_RT_SEL = 3176;
constexpr unsigned IDR_IMAGE_VNAV_OPEN1 = 3177;
constexpr unsigned IDR_IMAGE_VNAV_OPEN2 = 3178;
constexpr unsigned IDR_IMAGE_VNAV_CLOSE1 = 3179;
constexpr unsigned IDR_IMAGE_VNAV_CLOSE2 = 3180;

// ---- Strings -------------------------------------------------------------------------------------

// Users, servers and folders.
constexpr unsigned IDS_DEFAULT_USER = 3045;
constexpr unsigned IDS_SERVER_SELECTED = 3046;
constexpr unsigned IDS_CONFIRM_REMOVE_SERVER = 3047;
constexpr unsigned IDS_SERVER_NOT_SELECTED = 3048;
constexpr unsigned IDS_PATH_INVALID = 3054;
constexpr unsigned IDS_FOLDER_CREATE_PROMPT = 3055;
constexpr unsigned IDS_FOLDER_CREATE_FAILED = 3056;
constexpr unsigned IDS_HOME_PATH_INVALID = 3057;
constexpr unsigned IDS_HOME_PATH_NO_ACCESS = 3058;
constexpr unsigned IDS_FOLDER_RELATIVE = 3059;
constexpr unsigned IDS_CHOOSE_FOLDER = 3061;
constexpr unsigned IDS_RPC_NUMBER_INVALID = 3090;
constexpr unsigned IDS_ADD_USER = 3147;
constexpr unsigned IDS_MODIFY_USER = 3148;

// About box.
constexpr unsigned IDS_BYTES = 3062;
constexpr unsigned IDS_ABOUT_FREE_MEMORY = 3080;
constexpr unsigned IDS_ABOUT_SWAP_SIZE = 3081;
constexpr unsigned IDS_ABOUT_USER_HEAP = 3082;
constexpr unsigned IDS_ABOUT_WINSOCK_VERSION = 3083;
constexpr unsigned IDS_ABOUT_MAX_SOCKETS = 3084;
constexpr unsigned IDS_ABOUT_MAX_DATAGRAM = 3085;
constexpr unsigned IDS_ABOUT_DESCRIPTION = 3086;
constexpr unsigned IDS_ABOUT_STATUS = 3087;
constexpr unsigned IDS_ABOUT_RESOURCE_VERSION = 3088;
constexpr unsigned IDS_ABOUT_TITLE = 3089;
constexpr unsigned IDS_ABOUT_RUNNING = 3091;
constexpr unsigned IDS_ABOUT_OTHER = 3092;
constexpr unsigned IDS_ABOUT_CREDITS = 50164;

// Server information dialog.
constexpr unsigned IDS_LICENSE_READ = 3065;
constexpr unsigned IDS_LICENSE_READ_FLOATING = 3066;
constexpr unsigned IDS_LICENSE_FLOATING = 3067;
constexpr unsigned IDS_LICENSE_FIXED = 3068;
constexpr unsigned IDS_LICENSE_NONE = 3069;
constexpr unsigned IDS_NOTIFY_NONE = 3070;
constexpr unsigned IDS_NOTIFY_NOTIFIER = 3071;
constexpr unsigned IDS_NOTIFY_EMAIL = 3072;
constexpr unsigned IDS_NOTIFY_DEFAULT = 3073;
constexpr unsigned IDS_TOTAL_CURRENT_LICENSE = 3074;
constexpr unsigned IDS_TOTAL_CURRENT_LICENSES = 3075;
constexpr unsigned IDS_TOTAL_REGISTERED_LICENSE = 3076;
constexpr unsigned IDS_TOTAL_REGISTERED_LICENSES = 3077;
constexpr unsigned IDS_SERVER_INFO_NOT_AVAILABLE = 3078;
constexpr unsigned IDS_NOT_AVAILABLE = 3079;

// The picker's type nodes.
constexpr unsigned IDS_TYPE_FORMS = 3094;
constexpr unsigned IDS_TYPE_ACTIVE_LINKS = 3095;
constexpr unsigned IDS_TYPE_ESCALATIONS = 3096;
constexpr unsigned IDS_TYPE_FILTERS = 3097;
constexpr unsigned IDS_TYPE_ACTIVE_LINK_GUIDES = 3098;
constexpr unsigned IDS_TYPE_APPLICATIONS = 3099;
constexpr unsigned IDS_TYPE_PACKING_LISTS = 3100;
constexpr unsigned IDS_TYPE_MENUS = 3101;
constexpr unsigned IDS_TYPE_GROUPS = 3102;
constexpr unsigned IDS_TYPE_DIST_MAPPINGS = 3103;
constexpr unsigned IDS_TYPE_DIST_POOLS = 3142;
constexpr unsigned IDS_TYPE_FILTER_GUIDES = 3146;
constexpr unsigned IDS_TYPE_WEB_SERVICES = 50166;
constexpr unsigned IDS_TYPE_FORM_DATA = 50169;

// The related-objects search's progress and error texts.
constexpr unsigned IDS_GETTING_RELATED = 3107;
constexpr unsigned IDS_RELATED_ACTIVE_LINK = 3108;
constexpr unsigned IDS_RELATED_FORM = 3109;
constexpr unsigned IDS_RELATED_FILTER = 3110;
constexpr unsigned IDS_RELATED_ESCALATION = 3111;
constexpr unsigned IDS_RELATED_DIST_MAPPING = 3112;
constexpr unsigned IDS_FIND_RELATED_ERROR = 3114;
constexpr unsigned IDS_SEARCHING_FOR = 3115;
constexpr unsigned IDS_PART_ACTIVE_LINKS = 3116;
constexpr unsigned IDS_PART_FILTERS = 3117;
constexpr unsigned IDS_PART_ESCALATIONS = 3118;
constexpr unsigned IDS_PART_DIST_MAPPINGS = 3119;
constexpr unsigned IDS_PART_MENUS = 3121;
constexpr unsigned IDS_PART_ACTIVE_LINK_GUIDES = 3133;
constexpr unsigned IDS_RELATED_APPLICATION = 3134;
constexpr unsigned IDS_RELATED_ACTIVE_LINK_GUIDE = 3135;
constexpr unsigned IDS_RELATED_FILTER_GUIDE = 3136;
constexpr unsigned IDS_RELATED_PACKING_LIST = 3137;
constexpr unsigned IDS_PART_FILTER_GUIDES = 3157;
constexpr unsigned IDS_PART_WEB_SERVICES = 50167;
constexpr unsigned IDS_RELATED_WEB_SERVICE = 50168;

// The picker's load errors (3141 and 3143 only in the localized resource library).
constexpr unsigned IDS_LOAD_FORMS_ERROR = 3122;
constexpr unsigned IDS_LOAD_ACTIVE_LINKS_ERROR = 3123;
constexpr unsigned IDS_LOAD_FILTERS_ERROR = 3124;
constexpr unsigned IDS_LOAD_ESCALATIONS_ERROR = 3125;
constexpr unsigned IDS_LOAD_MENUS_ERROR = 3126;
constexpr unsigned IDS_LOAD_GROUPS_ERROR = 3127;
constexpr unsigned IDS_LOAD_MAPPINGS_ERROR = 3128;
constexpr unsigned IDS_LOAD_GUIDES_ERROR = 3129;
constexpr unsigned IDS_LOAD_APPLICATIONS_ERROR = 3130;
constexpr unsigned IDS_LOAD_PACKING_LISTS_ERROR = 3131;
constexpr unsigned IDS_LOAD_DIST_POOLS_ERROR = 3141;
constexpr unsigned IDS_LOAD_FILTER_GUIDES_ERROR = 3143;
constexpr unsigned IDS_LOAD_WEB_SERVICES_ERROR = 50177;

// Help.
constexpr unsigned IDS_HELP_FILE = 50000;
constexpr unsigned IDS_WHATS_THIS_HELP = 50001;
constexpr unsigned IDS_MENU_WINDOW = 50142;
constexpr unsigned IDS_MENU_HELP = 50143;

// Login.
constexpr unsigned IDS_LOGGED_IN_ALL = 50130;
constexpr unsigned IDS_NOT_LOGGED_IN_ALL = 50131;
constexpr unsigned IDS_LOGIN_HINT_SERVER_LIST = 50132;
constexpr unsigned IDS_LOGIN_PROBLEM_WARNINGS = 50133;
constexpr unsigned IDS_LOGIN_PROBLEM_UNAVAILABLE = 50134;
constexpr unsigned IDS_LOGIN_SERVER_MESSAGE = 50135;
constexpr unsigned IDS_SHOW_DETAILS = 50136;
constexpr unsigned IDS_HIDE_DETAILS = 50137;
constexpr unsigned IDS_LOGIN_NO_SERVER = 50138;
constexpr unsigned IDS_STATUS_CAPTION = 50139;
constexpr unsigned IDS_STATUS_SUMMARY = 50140;
constexpr unsigned IDS_USER_DATA_INIT_FAILED = 50141;
constexpr unsigned IDS_PREF_SERVER_LOGIN_FAILED = 50163;
constexpr unsigned IDS_CONFIRM_LOGOUT = 50165;
constexpr unsigned IDS_CONNECTED_ELSEWHERE = 50173;
constexpr unsigned IDS_PREF_SERVER_REPLACED = 50174;
constexpr unsigned IDS_PREF_SERVER_INVALID = 50175;
constexpr unsigned IDS_PREF_SERVER_BY_ADMIN = 50176;

// Accounts, server list and users.
constexpr unsigned IDS_ACCOUNT_CAPTION = 50144;
constexpr unsigned IDS_COLUMN_SERVER = 50145;
constexpr unsigned IDS_COLUMN_TCP = 50146;
constexpr unsigned IDS_COLUMN_RPC = 50147;
constexpr unsigned IDS_PREF_SERVER_ACTIVE = 50148;
constexpr unsigned IDS_NO_PREF_SERVER = 50149;
constexpr unsigned IDS_NO_SERVERS = 50152;
constexpr unsigned IDS_USER_CANCELLED = 50153;
constexpr unsigned IDS_PREF_SERVER_CONNECT_FAILED = 50154;
constexpr unsigned IDS_PREF_SERVER_HINT = 50155;
constexpr unsigned IDS_SERVER_DUPLICATE = 50156;
constexpr unsigned IDS_TCP_PORT_INVALID = 50157;
constexpr unsigned IDS_PREF_DATA_CORRUPT = 50158;
constexpr unsigned IDS_COLUMN_USER = 50159;
constexpr unsigned IDS_COLUMN_HOME_DIRECTORY = 50160;
constexpr unsigned IDS_CONFIRM_DELETE_USER = 50161;
constexpr unsigned IDS_USER_ALREADY_LISTED = 50190;
constexpr unsigned IDS_SERVER_LIST_NOT_COPIED = 50191;
constexpr unsigned IDS_NONE = 50162;
// A server name that the stored server lists could not hold.
constexpr unsigned IDS_SERVER_NAME_INVALID = 50192;
