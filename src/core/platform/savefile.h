#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QIODevice;

// Every file the program writes goes through here: the content is written to a temporary file in
// the target's folder and renamed over the target only when complete, so a failed or interrupted
// save never destroys the previous file. The writer returns false to abandon the save. A save that
// was killed halfway leaves its hidden ".NAME.<random>.tmp"; the next save into that folder removes
// such temporaries of this user that no save holds locked and that are more than a minute old.
//
// A target that is a symbolic link is followed only when the link belongs to the running user or
// to the owner of the folder it sits in (the kernel's protected-symlinks rule): a link someone else
// planted in a shared folder cannot steer a save onto a file elsewhere. Links an installer made
// (owned by the folder's owner) keep working. A new file gets the permissions the umask leaves; an
// existing one keeps its own.
enum class NewFileAccess {
    Umask,     // as the umask allows
    OwnerOnly, // 0600, for files holding the user's private settings
};

CStatus SaveFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& writer,
                           NewFileAccess access = NewFileAccess::Umask);
CStatus SaveBytesAtomically(const QString& path, const QByteArray& bytes,
                            NewFileAccess access = NewFileAccess::Umask);

// A save in two steps, for a writer that must know before a long job that its result can be
// stored: begin() resolves the target and creates the temporary file next to it (so a missing
// folder, a directory or an unwritable place is reported at once), commit() writes and renames.
// A save never committed leaves nothing behind.
class CAtomicSave final {
public:
    static CExpected<CAtomicSave> begin(const QString& path, NewFileAccess access = NewFileAccess::Umask);
    CAtomicSave(CAtomicSave&& other) noexcept;
    CAtomicSave& operator=(CAtomicSave&& other) noexcept;
    CAtomicSave(const CAtomicSave&) = delete;
    CAtomicSave& operator=(const CAtomicSave&) = delete;
    ~CAtomicSave();

    // Runs the writer on the temporary file and renames it over the target; once only.
    CStatus commit(const std::function<bool(QIODevice&)>& writer);

private:
    CAtomicSave() = default;
    void discard();

    int m_fd = -1;
    QByteArray m_temporary;
    QByteArray m_target;
    QString m_path; // as given, for the fallback where there are no descriptors
    NewFileAccess m_access = NewFileAccess::Umask;
};

// The file a write to `path` lands in: `path` itself, or where the links it names lead when the
// rule above allows following each of them. Writers that cannot go through SaveFileAtomically
// check their target with this first.
CExpected<QString> ResolveWriteTarget(const QString& path);

// A file opened to append to (created when missing, 0666 less the umask): a link at `path` is
// followed only as the rule above allows, and only a regular file is opened, without waiting, so a
// FIFO or a device planted under the name gives an error instead of a hang.
CExpected<std::unique_ptr<QFile>> OpenForAppend(const QString& path);

// Runs the writer on an open descriptor and flushes; the error is the system's text. Exposed so
// the handling of a failing device (a full disk) can be checked directly.
CStatus WriteToDescriptor(int fd, const std::function<bool(QIODevice&)>& writer);
