#pragma once
#include "shell/people.h"

namespace tk {

// People as Qt dialogs: message boxes in plain text, the platform's file dialogs.
class QtPeople : public People {
public:
    int ask(const Question& question) override;
    void tell(const PlainMessage& message) override;
    QString choose(const FileChoice& choice) override;
    void open(const QUrl& address) override;
};

} // namespace tk
