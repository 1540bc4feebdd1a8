#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tk {

// Top-left corner that centres a window of outer size `own` on the main window's outer
// frame. C++ division truncates toward zero; nothing clamps the result to the screen.
inline QPoint centredOn(const QRect& mainFrame, const QSize& own)
{
    return {mainFrame.left() + mainFrame.width() / 2 - own.width() / 2,
            mainFrame.top() + mainFrame.height() / 2 - own.height() / 2};
}

// Top-left corner of a message box: one third into the main window from its top-left corner.
inline QPoint oneThirdInto(const QRect& mainFrame)
{
    return {mainFrame.left() + mainFrame.width() / 3, mainFrame.top() + mainFrame.height() / 3};
}

// The debug window stands directly above the main window.
inline QPoint directlyAbove(const QRect& mainFrame, const QSize& own)
{
    return {mainFrame.left(), mainFrame.top() - own.height()};
}

} // namespace tk
