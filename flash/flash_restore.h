#pragma once
// Writing a flash backup back into the box: the archive is unpacked on the PC and checked,
// re and rb go to the box, then the jffs2 dump; re erases and writes the jffs2 partition and
// waits for the go-on signal, which is given only once the root dump is complete on the box;
// re then erases and writes the root partition with a read-back of every chunk and restarts
// the box. Every failure is told with re's own line: the box may no longer start, and the
// user must know which partition was left half written. A failed restore takes what it put
// into the box's /tmp (its RAM) out again, unless re may still be writing the flash. re is
// never cut off while it writes (the command channel's hang-up would end it): closing the
// program is held meanwhile, and after an erase failure, on which re carries on, the restore
// fails only once re has written that partition to its end.
#include "flash/flash_state_text.h"

#include <QString>

#include <functional>
#include <optional>

class TForm1;

namespace tk {

class BoxConnection;
namespace archive {
class TUnZip;
}

inline constexpr const char* kRestoreErrorText = "error while restore";

class FlashRestore {
public:
    FlashRestore(TForm1& form, BoxConnection& connection, archive::TUnZip& unzip);

    // Flash_Restore: from the confirmation to the closing message.
    void run(const QString& archivePath);

private:
    void restore(const QString& archivePath);
    void unpack(const QString& archivePath);
    qint64 upload(const QString& local, const QString& boxPath);
    void requireDumpsFitTheFlash(const QString& archivePath);
    std::optional<qint64> requireRoomInTmp();
    void whileReWaits(const QString& doing, const std::function<void()>& step);
    void awaitRe(int whilePhase);
    bool reTakesTheGoOnSignal();
    void failUnlessReRuns();
    void letReFinishItsPartition(int whilePhase);
    void waitForRe(const std::function<bool()>& done, std::function<bool()> canStop);
    void failIfClosing();
    QString closedText() const;
    void clearBoxAfterFailure() noexcept;
    PartitionState jffsState() const;
    PartitionState rootState() const;

    // Where re stands: only while it writes must nothing disturb it.
    enum class Re { NotStarted, Writing, WaitingForGoOn, Ended };

    TForm1& m_form;
    BoxConnection& m_conn;
    archive::TUnZip& UnZip1;
    Re m_re = Re::NotStarted;
    bool m_jffsWritten = false;  // re's lines since it started
    bool m_rootWritten = false;
    bool m_jffsBegun = false;
    bool m_rootBegun = false;
    bool m_jffsEraseFailed = false;
    bool m_rootEraseFailed = false;
    bool m_goOnGiven = false;
    QString m_checkNote; // a check that could not be made, told at the end
    qint64 m_dumpBytes = 0; // both dumps, as unpacked
    QString m_rbFailure;    // rb's line when it could not restart the box
    bool m_restartByHand = false;
};

} // namespace tk
