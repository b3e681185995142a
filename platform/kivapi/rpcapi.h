// The RPC library below the client API: only its version text, for the about box.
#pragma once

// Writes the library's version text into the buffer (at most size - 1 bytes and a NUL) and
// returns the bytes written; 0 for a null buffer or a size below 1.
int RpcApiGetVersionText(char* buffer, int size);
