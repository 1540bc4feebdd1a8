/*
 * Holds one process-wide pointer to the installed People; while it is null, a QtPeople built on
 * first use answers instead.
 */
#include "shell/people.h"

#include "shell/qt_people.h"

namespace tk {
namespace {

People* current = nullptr;

People& qtPeople()
{
    static QtPeople instance;
    return instance;
}

} // namespace

People& people() { return current ? *current : qtPeople(); }

People* installPeople(People* p)
{
    People* previous = current;
    current = p;
    return previous;
}

} // namespace tk
