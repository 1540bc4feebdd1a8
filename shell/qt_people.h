#pragma once
#include "core/people.h"

class QMessageBox;

namespace tk {

// Makes the box wide enough that its title bar shows its whole title (a short message
// would leave the title clipped).
void widenForTitle(QMessageBox& box);

// People as Qt dialogs: message boxes in plain text, the platform's file dialogs.
class QtPeople : public People {
public:
    int ask(const Question& question) override;
    void tell(const PlainMessage& message) override;
    QString choose(const FileChoice& choice) override;
    bool open(const QUrl& address) override;
};

} // namespace tk
