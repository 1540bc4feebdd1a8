#pragma once
// Flashing a firmware image: er and rb go to the box, the image to /tmp/img, er erases the
// flash, writes the image with a read-back of every chunk and restarts the box. The flash
// page shows the six steps, the percentage with the verify errors, the blinking file name and
// at the end the time taken.
//
// The waits end on er's own phase ends; er stopping without its finish line (a fatal line,
// the prompt coming back, the connection dropping) ends the flash as failed, with er's line.
// A failed flash takes er, rb and the image out of the box's /tmp (its RAM), unless er may
// still be writing the flash. Closing the program is held while er runs.
#include "flash/flash_state_text.h"
#include "shell/step_rows.h"

#include <QString>
#include <functional>
#include <exception>

class TForm1;
class QLabel;
using TImage = QLabel;

namespace tk {

class BoxConnection;

// The file name as it goes into the TV message: every byte of its UTF-8 form other than an
// ASCII letter, digit, "-", ".", "_" or "~" written as "%" and two upper-case hex digits.
QString percentEncodedName(const QString& fileName);

// "<text 37> M <text 38> S <text 39>" for the seconds taken.
QString timeTakenText(int seconds, const std::function<QString(int)>& text);

class ImageFlash {
public:
    ImageFlash(TForm1& form, BoxConnection& connection, int& elapsedSeconds);

    // The image branch of the flash page's drop handler; `path` has been classified as an
    // image that fits. Ends with the connections closed; the caller runs the disconnect step.
    void run(const QString& path);

private:
    void flash(const QString& path);
    void awaitEr(const bool& phaseEnded);
    void placeBehindStep2(QLabel* label);
    void stopBlinking(bool keepText);
    void showLostConnection(const std::exception& error);
    void clearBoxAfterFailure() noexcept;
    PartitionState rootState() const;

    enum class Er { NotStarted, Running, Ended };

    TForm1& m_form;
    BoxConnection& m_conn;
    int& m_elapsed;
    StepRows m_rows;
    Er m_er = Er::NotStarted;
    bool m_eraseSeen = false; // an erase or write line of er came
    bool m_written = false;   // er's finish line came
    QString m_rbFailure;      // rb's line when it could not restart the box
};

} // namespace tk
