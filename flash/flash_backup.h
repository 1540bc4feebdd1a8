#pragma once
// The flash backup: bk dumps the box's two flash partitions one after the other into the
// box's /tmp, each dump is fetched by FTP, and both are packed into one backup archive.
//
// The operation talks to the rest of the program through the small interfaces below, so the
// main window, the connection and the archive writer plug in from outside and a test can
// replace any of them.
#include "flash/save_image_dialog.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tk {

// The box connection as the backup uses it. Every call that talks to the box throws an
// exception carrying the reason when it fails.
class FlashBackupBox {
public:
    virtual ~FlashBackupBox() = default;

    // The connection bracket: connect() is false when the login failed (the user has been told);
    // disconnect() closes whatever is open, wipes the temporary folder, enables the window.
    virtual bool connect() = 0;
    virtual void disconnect() noexcept = 0;
    // TempDir + "/" + pcName.
    virtual QString tempFile(const QString& pcName) const = 0;

    // A shell command run to its end (its prompt came back).
    virtual void sendCommand(const QString& line) = 0;
    // A box program started without waiting for it, once every prompt owed by the commands
    // before has come.
    virtual void startCommand(const QString& line) = 0;
    // What the box printed since the last startCommand, one entry per non-empty line, without
    // the echo of the command, the prompt and bk's progress lines.
    virtual QStringList boxSaid() const = 0;
    // The flash program (er, re, bk) of an earlier run that still runs on the box, or empty.
    virtual QString runningFlashProgram() = 0;
    // Removes these files from the box as long as the connection stands, waiting a few
    // seconds at most; never fails.
    virtual void removeFromBox(const QStringList& boxPaths) noexcept = 0;
    // Lets pending events run and pauses briefly in every pass until done() holds; throws when
    // the command channel is gone or the program is ending.
    virtual void waitUntil(const std::function<bool()>& done) = 0;
    // Lets pending events run once.
    virtual void pumpEvents() = 0;

    // Writes the program's resource name to tempFile(pcName); returns that path.
    virtual QString writeResource(const QString& name, const QString& pcName) = 0;
    virtual void upload(const QString& localPath, const QString& boxPath) = 0;
    // Reads the room in the box's /tmp now, before the uploads into it; `needs` says what the
    // backup needs there, %1 standing for the Kbytes of `needed`.
    virtual void readRoomInTmp(const QString& needs, qint64 needed) = 0;
    // After an upload of `bytes` into /tmp failed, which would have made `onBox` bytes of the
    // backup there: the sentence saying that /tmp is full, with the room it had and the room
    // needed; empty when the room was not what failed. Asks the box again only with
    // `shellFree` (bk does not hold the command channel). Never throws.
    virtual QString whyTmpUploadFailed(qint64 bytes, qint64 onBox, bool shellFree) noexcept = 0;
    virtual void download(const QString& boxPath, const QString& localPath) = 0;
    virtual void deleteFile(const QString& boxPath) = 0;
    // The size of a file on the box, as its FTP server reports it.
    virtual qint64 boxFileSize(const QString& boxPath) = 0;
    // The percentage of bk's last count line of this phase tag ("Bkj", "Bkc") since the last
    // startCommand; -1 when none came.
    virtual int lastCount(const QString& tag) const = 0;

    // Run-state fields shared with the line parser and the progress displays.
    virtual int backupState() const = 0;
    virtual void setBackupState(int state) = 0;
    // The prompt came back after the last startCommand: its program has ended.
    virtual bool promptSeen() const = 0;
    virtual void setTransfer(int expectedBytes, bool show) = 0;
};

// The progress window.
class FlashBackupWindow {
public:
    virtual ~FlashBackupWindow() = default;
    virtual void open(const QString& caption, const QString& message) = 0;
    virtual void setMessage(const QString& message) = 0;
    virtual void showBar() = 0;  // bar at 0 and visible
    virtual void close() = 0;    // bar and its label hidden, window closed
};

// Packs the two dumps into a flash backup archive (its header, then the entries). False when
// an entry could not be written; throws when writing the archive fails. Either way an earlier
// file of that name is left as it was and no incomplete archive takes its place.
class FlashArchiver {
public:
    virtual ~FlashArchiver() = default;
    virtual bool packFlashBackup(const QString& archive, const QStringList& files) = 0;
};

// Questions and messages to the user.
class FlashBackupPeople : public SaveFileChooser {
public:
    virtual void tellFinished(const QString& text) = 0;  // information, OK
    virtual void tellError(const QString& text) = 0;     // the error box under the program title
};

struct FlashBackupParts {
    FlashBackupBox& box;
    FlashBackupWindow& window;
    FlashArchiver& archiver;
    FlashBackupPeople& people;
    std::function<QString(int)> text;  // language text n
    QString& lastBackupDir;            // folder of the save dialog, kept between runs
};

// The usual partition sizes; bk counts its percentages against them, and reads each
// partition to its real end, so a box with other partitions prints counts below or above 100.
inline constexpr int kJffsDumpSize = 0x1C0000;
inline constexpr int kRootDumpSize = 0x600000;

// The dump sizes a count line allows: bk prints (bytes read) * 100 / base, truncated.
struct DumpSizeRange {
    qint64 least = 0;
    qint64 most = -1;  // below least: no count line, no size fits
    bool holds(qint64 size) const { return size >= least && size <= most; }
};
DumpSizeRange dumpSizesForCount(int percent, qint64 base);
inline constexpr const char* kFlashBackupSignature = "TUNERKEEPER FBKP";
inline constexpr const char* kBackupErrorText = "error while backup";

class FlashBackup {
public:
    explicit FlashBackup(FlashBackupParts parts);

    // The whole operation, from the save dialog to the closing message.
    void run();

private:
    bool backUp(const QString& archive);
    void uploadIntoTmp(const QString& localPath, const QString& boxPath, qint64 bytes, qint64 onBox, bool shellFree);
    void awaitBk(int whileState);
    void fetchDump(const QString& boxPath, const QString& localPath, const QString& tag, qint64 base);
    void pack(const QString& archive, const QStringList& files);

    FlashBackupParts m;
};

} // namespace tk
