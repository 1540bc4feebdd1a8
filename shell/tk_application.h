#pragma once
// The application object. Every event handler runs under one guard: an error that no
// handler took is shown in a plain message box with the error icon under the application
// title, and never unwinds through Qt's event loop.
#include <QApplication>
#include <exception>
#include <utility>

namespace tk {

// Shows an error that reached the top of a handler.
void showUnhandledError(std::exception_ptr error);

// Runs `f`; an error escaping it is shown as above. True when `f` ended normally.
template <class F>
bool guarded(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        showUnhandledError(std::current_exception());
        return false;
    }
}

class TkApplication : public QApplication {
public:
    TkApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Application title, organisation and the program's font; used by the program and by tests.
void setUpApplication(QApplication& app);

} // namespace tk
