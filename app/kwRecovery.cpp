/*
 * Keeps autosaved projects in slots of three files, data, info and lock, which share an id and
 * differ in suffix. Open comes first: it takes a lock and sets FId, on which this run's paths,
 * Remove and Adopt depend. Write is static and uses only the paths it is given. Orphans locks the
 * slots that ended runs left and hands those locks out in its records; Adopt or Discard then
 * clears such a slot and releases its lock.
 */
#include "app/kwRecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <string_view>

namespace {

const char* const DataSuffix = ".xmlprj";
const char* const InfoSuffix = ".info";
const char* const LockSuffix = ".lock";

// QSaveFile replaces Path only in commit, so an earlier return leaves the old file as it was. An
// empty result means success.
QString WriteAtomically(const QString& Path, std::string_view Bytes) {
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(Bytes.data(), static_cast<qint64>(Bytes.size())) != static_cast<qint64>(Bytes.size())) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

QString TkwRecoveryStore::DefaultFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Only an absolute path counts, as the base directory rules say.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/kwGanttTesting/recovery");
}

TkwRecoveryStore::TkwRecoveryStore(const QString& Folder) : FFolder(Folder) {}

TkwRecoveryStore::~TkwRecoveryStore() = default;

QString TkwRecoveryStore::DataFile(const QString& AId) const { return FFolder + QLatin1Char('/') + AId + QLatin1String(DataSuffix); }

QString TkwRecoveryStore::InfoFile(const QString& AId) const { return FFolder + QLatin1Char('/') + AId + QLatin1String(InfoSuffix); }

QString TkwRecoveryStore::Open() {
    if (!QDir().mkpath(FFolder))
        return QStringLiteral("Cannot make the recovery folder %1.").arg(FFolder);
    // The process id and the start time tell runs apart, also after the ids wrap.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString id = QStringLiteral("%1-%2-%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QDateTime::currentMSecsSinceEpoch())
                               .arg(attempt);
        auto lock = std::make_unique<QLockFile>(FFolder + QLatin1Char('/') + id + QLatin1String(LockSuffix));
        // Zero means that a lock never expires by age, so a run that lasts for days keeps its
        // slot.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            FId = id;
            // Held until the store is destroyed. The data and info files outlive it unless Remove
            // was called, and a later run then finds them as an orphan.
            FLock = std::move(lock);
            return {};
        }
    }
    return QStringLiteral("Cannot lock a recovery file in %1.").arg(FFolder);
}

QString TkwRecoveryStore::Write(const QString& DataFile, const QString& InfoFile, const std::string& Bytes,
                                const QString& OriginalFile, const QDateTime& Saved) {
    // The data goes first because Orphans lists a slot by its info file and also wants the data
    // beside it. A stop between the two writes leaves a first save unlisted, or newer data under
    // the previous description.
    QString error = WriteAtomically(DataFile, Bytes);
    if (!error.isEmpty())
        return error;
    QByteArray info;
    // Orphans reads these lines back by their prefixes, so both places must change together.
    info += "file=" + OriginalFile.toUtf8() + "\n";
    info += "saved=" + Saved.toUTC().toString(Qt::ISODateWithMs).toUtf8() + "\n";
    return WriteAtomically(InfoFile, std::string_view(info.constData(), static_cast<std::size_t>(info.size())));
}

void TkwRecoveryStore::RemoveSlot(const QString& AId) {
    // The lock file is left alone: after Remove this run still owns its slot and can write to it
    // again.
    QFile::remove(DataFile(AId));
    QFile::remove(InfoFile(AId));
}

void TkwRecoveryStore::Remove() {
    if (!FId.isEmpty())
        RemoveSlot(FId);
}

std::vector<TkwRecoveryStore::TOrphan> TkwRecoveryStore::Orphans() {
    std::vector<TOrphan> result;
    const QDir dir(FFolder);
    const QStringList infos = dir.entryList({QStringLiteral("*") + QLatin1String(InfoSuffix)}, QDir::Files);
    for (const QString& name : infos) {
        // Cuts the suffix off to get the id: "12-345-0.info" gives "12-345-0".
        const QString id = name.left(name.size() - static_cast<int>(qstrlen(InfoSuffix)));
        if (id == FId || !QFile::exists(DataFile(id)))
            continue;
        // A lock whose process is gone counts as free; a live one belongs to another run.
        auto lock = std::make_unique<QLockFile>(FFolder + QLatin1Char('/') + id + QLatin1String(LockSuffix));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        QFile file(InfoFile(id));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The lock moves into the record and keeps other runs off the slot while the record lives.
        // A record dropped without Adopt or Discard frees the lock but leaves the files, so the
        // slot can be found again.
        TOrphan orphan{id, {}, {}, std::move(lock)};
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith(QLatin1String("file=")))
                orphan.OriginalFile = line.mid(5);
            else if (line.startsWith(QLatin1String("saved=")))
                orphan.Saved = QDateTime::fromString(line.mid(6), Qt::ISODateWithMs);
        }
        result.push_back(std::move(orphan));
    }
    // Locks of runs that ended before they wrote anything are cleared away.
    for (const QString& name : dir.entryList({QStringLiteral("*") + QLatin1String(LockSuffix)}, QDir::Files)) {
        const QString id = name.left(name.size() - static_cast<int>(qstrlen(LockSuffix)));
        if (id == FId || QFile::exists(InfoFile(id)))
            continue;
        QLockFile lock(dir.filePath(name));
        lock.setStaleLockTime(0);
        // Getting the lock proves that no live run holds it, such as one that has opened but not
        // saved yet; unlock then deletes the file.
        if (lock.tryLock(0))
            lock.unlock();
    }
    std::sort(result.begin(), result.end(), [](const TOrphan& a, const TOrphan& b) { return a.Saved < b.Saved; });
    return result;
}

void TkwRecoveryStore::Adopt(TOrphan& AOrphan) {
    if (!FId.isEmpty()) {
        // QFile::rename does not overwrite, so this run's own files have to go before the orphan's
        // can take their names.
        QFile::remove(DataFile());
        QFile::remove(InfoFile());
        QFile::rename(DataFile(AOrphan.Id), DataFile());
        QFile::rename(InfoFile(AOrphan.Id), InfoFile());
    }
    Discard(AOrphan);
}

void TkwRecoveryStore::Discard(TOrphan& AOrphan) {
    // The files go while the lock is still held, so no other run can list the slot halfway
    // through.
    RemoveSlot(AOrphan.Id);
    if (AOrphan.Lock)
        AOrphan.Lock->unlock(); // also removes the lock file
    AOrphan.Lock.reset();
}
