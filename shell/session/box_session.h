#pragma once
// The main window's connection to the box: the box connection with the main window as its
// host, owned by the main window (a child object). The archive codec's warning box goes
// through the main window's message routine from here on.
#include "connection/box_connection.h"
#include "shell/session/form_connection_host.h"

class TForm1;

namespace tk {

class BoxSession : public QObject {
    Q_OBJECT
public:
    explicit BoxSession(TForm1& form);

    FormConnectionHost& host() { return *m_host; }
    BoxConnection& connection() { return *m_connection; }

private:
    FormConnectionHost* m_host;
    BoxConnection* m_connection;
};

// Creates the session as a child of the form.
BoxSession& attachBoxSession(TForm1& form);
// The form's session, attached on first use.
BoxSession& boxSessionOf(TForm1& form);

} // namespace tk
