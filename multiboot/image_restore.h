#pragma once
// An image backup back onto the box: the archive's tar is checked on the PC, uploaded to the
// device with more free space and unpacked by the box's tar into a new image folder, which
// then gets its go and imagename and, when asked for, the running system's settings.
#include <QString>

#include <cstdint>

class TForm1;

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

struct MultibootState;
class MultibootView;

class ImageRestore {
public:
    ImageRestore(TForm1& form, BoxConnection& box, MultibootState& state, MultibootView& view)
        : m_form(form), m_box(box), m_state(state), m_view(view) {}

    // Restores the image backup FileName (a full PC path), asking the person on the way.
    void Multiboot_Restore(const QString& FileName);

private:
    // Steps after the person agreed; false when refused or told why it stops.
    bool restore(const QString& fileName, const QString& suggestedName, std::int32_t size);
    // Extracts the tar and checks it; its PC path, or empty after the person was told why not.
    QString extractedTar(const QString& fileName);
    // Makes the image folder; fails when something of that name is there.
    void makeImageFolder(const QString& image);
    void unpack(const QString& image, const QString& tarPath);
    void finish(const QString& image, const QString& name);
    void refuseDamaged(const QString& fileName, const QString& why);

    TForm1& m_form;
    BoxConnection& m_box;
    MultibootState& m_state;
    MultibootView& m_view;
};

// Built-in texts: the language texts have no words for a refused image backup.
QString damagedImageBackupText(const QString& fileName, const QString& why);

} // namespace tk::multiboot
