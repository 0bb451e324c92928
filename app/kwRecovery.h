#pragma once
// Recovery files of unsaved work. Each running workbench owns one slot in the recovery folder:
// the project as last autosaved, a small description (the user's file and the moment), and a
// lock held for as long as the workbench runs. A slot whose lock is free was left by a run
// that ended without closing; a slot locked by another running workbench is never touched.
#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <memory>
#include <string>
#include <vector>



class TkwRecoveryStore {
public:
    // A slot left behind, locked by this store until adopted or discarded.
    struct TOrphan {
        QString Id;
        QString OriginalFile; // empty for an untitled project
        QDateTime Saved;
        std::unique_ptr<QLockFile> Lock;
    };

    // $XDG_STATE_HOME (default ~/.local/state) + "/kwGanttTesting/recovery".
    static QString DefaultFolder();

    explicit TkwRecoveryStore(const QString& Folder);
    ~TkwRecoveryStore();
    TkwRecoveryStore(const TkwRecoveryStore&) = delete;
    TkwRecoveryStore& operator=(const TkwRecoveryStore&) = delete;

    // Makes the folder and takes this run's slot; the error text, or empty.
    QString Open();
    const QString& Folder() const { return FFolder; }
    QString DataFile() const { return DataFile(FId); }
    QString DataFile(const QString& AId) const;

    // Writes the project and its description through temporary files renamed into place, so
    // that a crash during the write leaves the previous recovery file whole. Safe on a worker
    // thread; the error text, or empty.
    static QString Write(const QString& DataFile, const QString& InfoFile, const std::string& Bytes,
                         const QString& OriginalFile, const QDateTime& Saved);
    QString InfoFile() const { return InfoFile(FId); }
    QString InfoFile(const QString& AId) const;
    // Removes this run's recovery file (after a save or a clean close).
    void Remove();

    // The slots of runs that ended without closing, oldest first.
    std::vector<TOrphan> Orphans();
    // Takes an orphan's project as this run's recovery file, and frees its slot.
    void Adopt(TOrphan& AOrphan);
    void Discard(TOrphan& AOrphan);

private:
    void RemoveSlot(const QString& AId);

    QString FFolder;
    QString FId;
    std::unique_ptr<QLockFile> FLock;
};
