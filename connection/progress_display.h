#pragma once
// The progress displays that the connection writes: the wait window's bar and
// message line, the flash page's and the multiboot page's bar with their
// labels. The main window implements it; tests record what is written.

#include <QString>

namespace tk {

// A bar shows 0 to 100; a value outside that range would leave it at the one before.
inline int onBar(int percent) { return percent < 0 ? 0 : percent > 100 ? 100 : percent; }

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // Wait window: bar GA (0..100) and message line LBL1.
    virtual void setWaitBar(int percent) = 0;
    virtual void setWaitLabel(const QString& text) = 0;
    // Flash page: bar PBar_percento, label Lab_percento, byte label LBL_step_2B.
    virtual void setFlashBar(int percent) = 0;
    virtual void setFlashLabel(const QString& text) = 0;
    virtual void setFlashBytesLabel(const QString& text) = 0;
    // Multiboot page: bar MB_PBar_percento, label MB_LB_percento, Kbyte label LBL_MB_transf.
    virtual void setMultibootBar(int percent) = 0;
    virtual void setMultibootLabel(const QString& text) = 0;
    virtual void setMultibootKbytesLabel(const QString& text) = 0;
    // The multiboot page is in front (SB_Multiboot is down).
    virtual bool multibootInFront() const = 0;
};

} // namespace tk
