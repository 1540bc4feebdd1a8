#include "shell/testing/scripted_people.h"

namespace tk {

ScriptedPeople::ScriptedPeople() : previous_(installPeople(this)) {}

ScriptedPeople::~ScriptedPeople() { installPeople(previous_); }

int ScriptedPeople::ask(const Question& question)
{
    // Recorded first, so onAsk already finds the question in `asked`; it can also still add the
    // answer that is taken below.
    asked.append(question);
    if (onAsk)
        onAsk(question);
    return answers.isEmpty() ? fallbackAnswer : answers.takeFirst();
}

void ScriptedPeople::tell(const PlainMessage& message) { told.append(message); }

QString ScriptedPeople::choose(const FileChoice& choice)
{
    offered.append(choice);
    return choices.isEmpty() ? QString() : choices.takeFirst();
}

bool ScriptedPeople::open(const QUrl& address)
{
    opened.append(address);
    return openingWorks;
}

} // namespace tk
