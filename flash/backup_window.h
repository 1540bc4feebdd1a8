#pragma once
// The flash backup's progress window: the main form's WAITform.
#include "flash/flash_backup.h"

class TWAITform;

namespace tk {

class WaitFormBackupWindow : public FlashBackupWindow {
public:
    explicit WaitFormBackupWindow(TWAITform& form) : m_form(form) {}
    void open(const QString& caption, const QString& message) override;
    void setMessage(const QString& message) override;
    void showBar() override;
    void close() override;

private:
    TWAITform& m_form;
};

} // namespace tk
