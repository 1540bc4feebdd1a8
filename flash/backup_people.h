#pragma once
// The flash backup's questions and messages, through the program's people seam and the
// main form's MyDlg.
#include "flash/flash_backup.h"

class TForm1;

namespace tk {

class FormBackupPeople : public FlashBackupPeople {
public:
    explicit FormBackupPeople(TForm1& form) : m_form(form) {}
    std::optional<QString> chooseSaveFile(const SaveFileQuestion& question) override;
    bool confirmReplace(const QString& fileName) override;
    void tellFinished(const QString& text) override;
    void tellError(const QString& text) override;

private:
    TForm1& m_form;
};

// A dialog filter of "description|pattern" pairs in the form Qt's file dialog reads.
QString qtFileFilter(const QString& pairs);

} // namespace tk
