#pragma once
// An image folder's size, and its backup: the box's tar packs the folder on the device with
// more free space, the tar is fetched and becomes the only entry of an image backup archive,
// and is removed from the box again.
#include "multiboot/tar_listing.h"
#include "multiboot/scratch_folder.h"

#include <QString>

#include <functional>

class TForm1;

namespace tk {
class BoxConnection;
}

namespace tk::multiboot {

struct MultibootState;

class ImageBackup {
public:
    ImageBackup(TForm1& form, BoxConnection& box, const MultibootState& state)
        : m_form(form), m_box(box), m_state(state) {}

    // Kbytes the image list's entry Index takes on its device as du reports them, 0 when
    // that cannot be read. Needs the open connection.
    int GetImageSize(int Index);
    // The size button: the selected image's name and size.
    void SB_imageSizeClick();
    // The question before a backup: name, folder and size; the button pressed (1 OK).
    int DialogInizioBackup(int Index, int SizeKb);
    // The backup button: the selected image into an archive of the person's choice.
    void SBbackupClick();

private:
    QString imageName(int index) const;
    QString imageFolder(int index) const;
    int selectedImage() const;
    // From the tar on the box, in the new folder `scratch`, to the finished archive. A failure
    // removes that folder (unless the connection is lost) and propagates.
    void backUp(int index, const QString& scratch, const QString& archive);
    // Runs tar in the folder; returns what it listed.
    TarListing runTar(const QString& folder, const QString& tarPath);
    void pack(int index, const QString& tarFile, const QString& archive);

    TForm1& m_form;
    BoxConnection& m_box;
    const MultibootState& m_state;
};

// The box command whose exit status `command` leaves in /tmp/rc, and that status read
// back (the reply file removed): an error unless it is 0.
QString withStatusInReplyFile(const QString& command);
void requireSuccess(BoxConnection& box, const QString& what);
// The folder the tar of a backup or restore lies in on the device (kScratchFolder), made afresh
// once a leftover of an earlier run is cleared: a mkdir that fails (an Error saying so) when
// something else of that name is there. Only it is removed again.
void makeScratchFolder(BoxConnection& box, const QString& scratch);
// Runs `work`; when it fails (a lost connection aside) the tar at tarPath is removed from the
// box, with the tar's run-state fields idle, before the error goes on.
void removingTarOnFailure(BoxConnection& box, const QString& tarPath, const std::function<void()>& work);
// Fails (an Error with the reason) unless the downloaded tar holds exactly what tar listed
// and tar said nothing else.
void requireListedMembers(const TarListing& listing, const QString& tarFile);

} // namespace tk::multiboot
