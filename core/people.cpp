#include "core/people.h"

#include <QDir>

#include <cstdio>

namespace tk {
namespace {

// Stands in when no one was set up: nothing is shown and nothing is chosen.
class Nobody : public People {
public:
    int ask(const Question& q) override
    {
        std::fprintf(stderr, "tunerkeeper: unanswered question: %s\n", qPrintable(q.message));
        return Question::ResultCancel;
    }
    void tell(const PlainMessage& m) override
    {
        std::fprintf(stderr, "tunerkeeper: %s\n", qPrintable(m.text));
    }
    QString choose(const FileChoice&) override { return {}; }
    bool open(const QUrl& address) override
    {
        std::fprintf(stderr, "tunerkeeper: not opened: %s\n", qPrintable(address.toString()));
        return false;
    }
};

People* current = nullptr;
People* fallback = nullptr;

} // namespace

People& people()
{
    static Nobody nobody;
    if (current)
        return *current;
    return fallback ? *fallback : nobody;
}

void setDefaultPeople(People* p) { fallback = p; }

bool openOrTellWhere(const QUrl& address)
{
    if (people().open(address))
        return true;
    const QString where = address.isLocalFile() ? QDir::toNativeSeparators(address.toLocalFile())
                                                : address.toString();
    people().tell({QStringLiteral("This computer has no program that opens it; please open it by hand:\r") + where,
                   true});
    return false;
}

People* installPeople(People* p)
{
    People* previous = current;
    current = p;
    return previous;
}

} // namespace tk
