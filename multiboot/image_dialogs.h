#pragma once
// The small dialogs of the image operations: the name of a new or renamed image (the wait
// window with its name edit) and the device that receives a new image.
#include <QString>
#include <QStringList>

#include <functional>

class TForm1;

namespace tk::multiboot {

struct MultibootState;

// Shows the wait window as the name dialog (caption text `caption`, message text 120, the
// edit holding CheckString(initial) as people read it) until `accept` takes the cleaned name;
// returns it, under the bytes of `initial` when it was taken as offered, or empty when the
// person cancelled (Escape or the close box). `accept` tells the person why it refuses a name.
QString askImageName(TForm1& form, int caption, const QString& initial,
                     const std::function<bool(const QString&)>& accept);

// The name of a new image: cleaned, not clashing with any listed image, not empty, not
// beginning with "." and not longer than the loader names whole; empty when cancelled.
QString DialogNomeImmagine(TForm1& form, const QStringList& images, const QString& suggestion);

// The mount point that receives a new image, or empty when there is none or the person
// cancelled (told when neither device is mounted).
QString ScegliIlDevice(TForm1& form, const MultibootState& state);

// Built-in texts for names the language texts have no words for.
inline const QString kHiddenNameText = QStringLiteral("An image name may not begin with a dot.");
QString tooLongNameText();
// Whether a new image name (cleaned) may be given; when not, the person is told why (no text
// for an empty name).
bool givableName(TForm1& form, const QString& name);

} // namespace tk::multiboot
