#include "common/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace kavrano {

QFileDevice::Permissions privateFileMode(const QString &dir) {
    constexpr auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser;
    struct stat info {};
    if (::stat(QFile::encodeName(dir).constData(), &info) != 0)
        return owner;
    if ((info.st_mode & S_IWGRP) || (info.st_mode & S_ISGID))
        return owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    return owner;
}

bool openPrivately(QFile &file, QIODevice::OpenMode mode) {
    const bool created = !file.exists();
    const auto permissions = privateFileMode(QFileInfo(file.fileName()).absolutePath());
    // Created with no more than its final mode, so others never read it, not even for a
    // moment; the umask may have taken the group's bits, which a shared folder gives back.
    if (!file.open(mode, permissions))
        return false;
    if (created)
        file.setPermissions(permissions);
    return true;
}

bool createPrivateFile(const QString &path) {
    QFile file(path);
    return openPrivately(file, QIODevice::WriteOnly | QIODevice::NewOnly) || file.exists();
}

void keepWorkFile(const QString &programDir, const QString &name, const QByteArray &bytes) {
    if (name.isEmpty())
        return;
    QFile file(QDir(programDir).filePath(name));
    if (openPrivately(file, QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace kavrano
