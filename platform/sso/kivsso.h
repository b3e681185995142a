// The records a single sign-on module shares with the login: the login allocates them with
// buffers of the sizes below, zeroed, and the module fills them through its two entry points,
// plain C functions of one argument, found by name in the module "KivSSOInfo.dll" beside the
// host program.
#pragma once

constexpr int kKivSSOUserSize = 255;
constexpr int kKivSSOPasswordSize = 31;
constexpr int kKivSSOAuthenticationSize = 2047;
constexpr int kKivSSOServerSize = 254;

struct KivSSOUserCredentialsStruct {
    char* user;             // kKivSSOUserSize bytes
    char* password;         // kKivSSOPasswordSize bytes
    char* authentication;   // kKivSSOAuthenticationSize bytes
    int usePrefServer;      // nonzero: the first server is a preference server
    int serverCount;        // the records KivGetSSOServerInformation fills
};

struct KivSSOServerInformation {
    char* server;  // kKivSSOServerSize bytes
    int tcpPort;   // -1: not given
    int rpcNumber; // -1: not given
};

extern "C" {
typedef void (*KivGetSSOLoginCrendentialsProc)(KivSSOUserCredentialsStruct* credentials);
typedef void (*KivGetSSOServerInformationProc)(KivSSOServerInformation* servers);
}
