#pragma once
// The flash page's operations, attached to the main window's controls.
#include <QObject>
#include <memory>

class TForm1;

namespace tk {

class BoxConnection;
namespace archive {
class TZip;
}

class FlashPage : public QObject {
    Q_OBJECT
public:
    // The page's archive writer Zip1 replaces existing files and shows its progress through
    // the connection's progress routine.
    FlashPage(TForm1& form, BoxConnection& connection);
    ~FlashPage() override;

    // The backup button (SB_flashBackup).
    void SB_flashBackupClick();

private:
    TForm1& m_form;
    BoxConnection& m_connection;
    std::unique_ptr<archive::TZip> Zip1;
};

// Creates the flash page's operations as a child of the form and connects them to its
// controls; the form owns the result.
FlashPage* attachFlashPage(TForm1& form, BoxConnection& connection);
// The same on the form's box session (attached first when the form has none yet).
FlashPage* attachFlashPage(TForm1& form);

} // namespace tk
