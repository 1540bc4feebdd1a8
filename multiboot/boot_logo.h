#pragma once
// The two image buttons that reach into an image's folder: its boot logo, and the terminal
// opened there.
class TForm1;

namespace tk::multiboot {

class MultibootPage;

// Uploads a picture the person chooses as the boot logo of the image selected in LB_img.
void SBlogoClick(TForm1& form, MultibootPage& page);
// Opens the terminal in the folder of the image selected in the list clicked last, or in "/"
// for the flash entry while the flash firmware runs.
void TelnetHereSBClick(TForm1& form, MultibootPage& page);
// Connects SBlogo and TelnetHereSB to the two operations.
void attachBootLogoAndTerminal(TForm1& form, MultibootPage& page);

} // namespace tk::multiboot
