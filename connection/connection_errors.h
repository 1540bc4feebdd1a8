#pragma once
// Errors the box operations can catch.

#include <stdexcept>
#include <string>

namespace tk {

// The command channel closed or failed, or the program is closing, while an
// operation waited for the box without a time limit.
class ConnectionLost : public std::runtime_error {
public:
    ConnectionLost() : std::runtime_error("connection to the box lost") {}
};

// A wait for a box program that the user ended: the box stopped answering and the user did
// not want to go on waiting, or the user closed the program during the wait.
class WaitAbandoned : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The box address is neither a plain IPv4 address nor a host name.
class BoxAddressError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The login cannot go into a web request's URL as typed (what() says why); telnet and
// FTP work with it.
class WebLoginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error raised while a line from the box was interpreted (a failing
// keep-alive NOOP, for example), handed to the waiting operation.
class BoxLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A resource of the program could not be written to the temporary folder.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tk
