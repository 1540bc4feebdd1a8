#pragma once
// The main window as the box connection sees it: its message routine, language texts,
// temporary folder, the connection edits and the progress displays. The main window holds a
// close asked for while a box operation runs; meanwhile waits without a time limit end.
#include "connection/connection_host.h"

#include <QObject>

class TForm1;

namespace tk {

class FormConnectionHost : public QObject, public ConnectionHost {
    Q_OBJECT
public:
    explicit FormConnectionHost(TForm1& form);

    int MyDlg(const QString& msg, int kind, int buttons, int helpCtx, unsigned beep) override;
    QString GetStr(int n) const override;
    bool TEMP_DIR(bool create) override;
    QString TempDir() const override;
    void Enable_All_Panels(bool enable) override;
    void TkDebug(const QString& msg) override;
    QString boxAddress() const override;
    QString loginName() const override;
    QString password() const override;
    bool closeRequested() const override;

    void setWaitBar(int percent) override;
    void setWaitLabel(const QString& text) override;
    void setFlashBar(int percent) override;
    void setFlashLabel(const QString& text) override;
    void setFlashBytesLabel(const QString& text) override;
    void setMultibootBar(int percent) override;
    void setMultibootLabel(const QString& text) override;
    void setMultibootKbytesLabel(const QString& text) override;
    bool multibootInFront() const override;

private:
    TForm1& m_form;
};

} // namespace tk
