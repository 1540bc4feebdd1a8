#pragma once
// The few socket calls that Qt and libcurl do not offer.

namespace tk {

// Whether a connected socket has been closed by its peer or holds unread data
// that nobody asked for (a server's farewell such as "421 Timeout").
bool socketIsStale(long long socket);

// Makes the system notice within about a minute that a silent peer has gone
// (TCP keep-alive probes), so that a wait on it ends.
void detectDeadPeer(long long socket);

// Acknowledges what was just read without the usual delay (where the system offers it).
// A telnet server that holds back its echo until its first bytes are acknowledged then
// answers each command in one round trip instead of waiting out the delayed ACK.
void acknowledgeAtOnce(long long socket);

} // namespace tk
