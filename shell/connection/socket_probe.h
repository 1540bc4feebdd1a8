#pragma once
// Whether a connected socket has been closed by its peer or holds unread data
// that nobody asked for (a server's farewell such as "421 Timeout").

namespace tk {

bool socketIsStale(long long socket);

} // namespace tk
