// The server's run: messages read from one descriptor, answers written to another, and the
// diagnostics sent when a document has rested after its changes.
#pragma once

#include "lsp/language_server.h"

namespace quillmark {

/// Serves the client on `in` and `out` until `exit` or the end of `in`; the exit status: 0
/// after `shutdown` and `exit`, 1 otherwise. A request that a `$/cancelRequest` read before
/// its turn names is answered as cancelled instead of being done, and a formatting request
/// whose document a change read before its turn changes is answered as content modified:
/// its edits would be for a text the client no longer has. Bytes that are no message
/// (malformed JSON, a header without its length, a message longer than the largest taken)
/// get an error answer without an id, and the next message is read as always.
int ServeLanguageClient(int in, int out, LanguageServer::Clock::duration delay);

}  // namespace quillmark
