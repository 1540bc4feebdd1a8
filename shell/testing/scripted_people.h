#pragma once
// People for tests: answers the program's questions from a script and records everything
// it was asked, told or offered to choose.
#include "core/people.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace tk {

class ScriptedPeople : public People {
public:
    // Installs itself while it lives.
    ScriptedPeople();
    ~ScriptedPeople() override;

    // Answers given in order; when they run out, a question gets `fallbackAnswer` and a
    // file choice gets an empty answer (cancelled).
    QList<int> answers;
    int fallbackAnswer = Question::ResultOk;
    QStringList choices;
    // Optional: runs for each question before it is answered (e.g. to look at the windows).
    std::function<void(const Question&)> onAsk;

    QList<Question> asked;
    QList<PlainMessage> told;
    QList<FileChoice> offered;
    QList<QUrl> opened;
    bool openingWorks = true;  // what open() answers

    int ask(const Question& question) override;
    void tell(const PlainMessage& message) override;
    QString choose(const FileChoice& choice) override;
    bool open(const QUrl& address) override;

private:
    People* previous_;
};

} // namespace tk
