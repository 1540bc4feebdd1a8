#include "shell/tk_application.h"

#include "core/error_text.h"
#include "core/people.h"
#include "core/version.h"
#include "shell/qt_people.h"

#include <QFont>
#include <QStyleFactory>

namespace tk {

void showUnhandledError(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        text = e.text();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    // guarded is noexcept, so an exception leaving this function would end the program.
    try {
        people().tell({unhandledErrorText(text), true});
    } catch (...) {
        // Nothing more can be done for an error box that fails itself.
    }
}

TkApplication::TkApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TkApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void setUpApplication(QApplication& app)
{
    static QtPeople dialogs;
    setDefaultPeople(&dialogs);
    QApplication::setApplicationName(QLatin1String(kProgramName));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    app.setFont(font);
}

} // namespace tk
